#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// What differs between the outputs that share the escaper.
struct MarkupEscaping {
    bool EscapeApostrophe = true;  // as &#39;
    bool KeepLineBreaks = true;    // LF and CR as they are; otherwise U+FFFD like other controls
};

// The GraphXML document and its applet page have always kept the apostrophe as it stands. Their
// texts come from single lines and file names, where a line break can only be a stray control.
inline constexpr MarkupEscaping kGraphXmlEscaping{.EscapeApostrophe = false,
                                                  .KeepLineBreaks = false};

// Appends text as XML 1.0 character data, fit for element content and quoted attribute values
// alike, and for HTML: & < > " as entities (and ' when asked); text that is not UTF-8 read as
// Windows-1252; each character that XML 1.0 cannot hold (the controls below 0x20 except tab,
// line feed and carriage return unless kept, U+FFFE and U+FFFF) as U+FFFD. Everything else is
// copied byte for byte.
void AppendMarkupEscaped(std::string& out, std::string_view text, MarkupEscaping how = {});

}  // namespace orbitrelle
