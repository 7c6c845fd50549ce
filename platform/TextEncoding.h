#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// True when text is well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF.
bool IsUtf8(std::string_view text);

// Appends text read as Windows-1252, written as UTF-8. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
void AppendWindows1252AsUtf8(std::string& out, std::string_view text);

}  // namespace orbitrelle
