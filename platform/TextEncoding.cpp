/*
 * Checks bytes for well-formed UTF-8 and converts Windows-1252 bytes to UTF-8. The two functions
 * share no state; both go through the text once, the first decoding each sequence to its code
 * point, the second encoding the code point of each byte.
 */
#include "platform/TextEncoding.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orbitrelle {

bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t follow = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            follow = 1;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The lead byte needs follow more bytes; this keeps the loop below from reading past the
        // end.
        if (static_cast<std::size_t>(end - p) <= follow) return false;
        for (std::size_t k = 1; k <= follow; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[k] & 0x3Fu);
        }
        // Indexed by the number of follow bytes: C0 AF decodes to 0x2F, below the 0x80 that two
        // bytes must reach, so it is refused as overlong.
        static constexpr std::array<std::uint32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += follow + 1;
    }
    return true;
}

void AppendWindows1252AsUtf8(std::string& out, std::string_view text) {
    static constexpr std::array<std::uint16_t, 32> kHigh = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    out.reserve(out.size() + text.size() + text.size() / 8);
    for (const char c : text) {
        // char may be signed; as a negative number a high byte would miss the range of the table.
        const auto b = static_cast<unsigned char>(c);
        const std::uint32_t code = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80u] : b;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Three bytes are enough, as kHigh holds 16-bit values: 0x80 maps to 0x20AC, written
            // as E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

}  // namespace orbitrelle
