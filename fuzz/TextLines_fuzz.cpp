// Splitting bytes into lines: no line holds a break, and saving and reading the text again
// gives the same lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/TStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orbitrelle::TStringList lines;
    lines.SetText(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            __builtin_trap();
    orbitrelle::TStringList again;
    again.SetText(lines.Text());
    if (again.Count() != lines.Count()) __builtin_trap();
    for (int i = 0; i < lines.Count(); ++i)
        if (again[i] != lines[i]) __builtin_trap();
    return 0;
}
