#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// Appends text for XML or HTML, in element content and in quoted attribute values alike:
// & < > " ' as entities, and each control character that XML 1.0 cannot hold (below 0x20 except
// tab, line feed and carriage return) as U+FFFD; other bytes as they are.
void AppendMarkupEscaped(std::string& out, std::string_view text);

}  // namespace orbitrelle
