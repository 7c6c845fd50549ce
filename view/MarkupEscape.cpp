/*
 * Rewrites text in one pass over its bytes; an ampersand is escaped wherever it stands, so text
 * escaped twice changes twice.
 */
#include "view/MarkupEscape.h"

namespace orbitrelle {

void AppendMarkupEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                // The numeric form, since HTML 4 has no &apos;.
                out += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out += c;
                break;
            default:
                // Without the cast, bytes of UTF-8 from 0x80 up would be negative where char is
                // signed and be replaced.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace orbitrelle
