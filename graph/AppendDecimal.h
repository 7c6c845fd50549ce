#pragma once

#include <charconv>
#include <string>

namespace orbitrelle {

// Appends value in decimal, without leading zeros; no temporary string, so node names cost no
// allocation on the writers' per-line paths.
inline void AppendDecimal(std::string& out, int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace orbitrelle
