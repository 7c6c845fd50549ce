#pragma once

#include <cstddef>
#include <string_view>

namespace orbitrelle {

// Names compare with ASCII letters folded to upper case; every other byte compares exactly.
constexpr char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

constexpr bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (AsciiUpper(a[k]) != AsciiUpper(b[k])) return false;
    return true;
}

}  // namespace orbitrelle
