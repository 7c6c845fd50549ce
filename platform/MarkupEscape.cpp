/*
 * Escapes text in one pass: bytes that may stay extend a pending run, and one that may not flushes
 * the run, appends its replacement and starts the next run behind it. Text that IsUtf8 rejects is
 * converted before the pass.
 */
#include "platform/MarkupEscape.h"

#include <cstddef>

#include "platform/TextEncoding.h"

namespace orbitrelle {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// U+FFFE and U+FFFF, which XML 1.0 excludes from its characters, in UTF-8.
bool IsNonCharacterAt(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBF' &&
           (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}
}  // namespace

void AppendMarkupEscaped(std::string& out, std::string_view text, MarkupEscaping how) {
    // Declared out here because text may point into it until the last append.
    std::string decoded;
    if (!IsUtf8(text)) {
        AppendWindows1252AsUtf8(decoded, text);
        text = decoded;
    }
    // Runs without a special character are copied in one piece; most names have none at all.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view replacement;
        std::size_t length = 1;
        // A continue leaves the byte in the pending run; a break goes on to the flush below.
        switch (c) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            case '\'':
                if (!how.EscapeApostrophe) continue;
                replacement = "&#39;";
                break;
            case '\t':
                continue;
            case '\n':
            case '\r':
                if (how.KeepLineBreaks) continue;
                replacement = kReplacement;
                break;
            case 0xEF:
                if (!IsNonCharacterAt(text, i)) continue;
                replacement = kReplacement;
                length = 3;
                break;
            default:
                // c is unsigned, so the bytes of multibyte characters, 0x80 and up, do not pass
                // for controls.
                if (c >= 0x20) continue;
                replacement = kReplacement;
        }
        out.append(text.substr(runStart, i - runStart));
        out.append(replacement);
        // The loop's own ++i adds the last step: a three-byte character at 5 moves i to 7, and the
        // next run starts at 8.
        i += length - 1;
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
}

}  // namespace orbitrelle
