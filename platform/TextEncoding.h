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

// The UTF-8 byte order mark, which some editors and spreadsheets put at the start of a file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Text without the byte order mark that it starts with, if any. Every reader of outside text
// skips it: it is no part of the first line's first field, and a line count stays the same.
constexpr std::string_view SkipByteOrderMark(std::string_view text) noexcept {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

}  // namespace orbitrelle
