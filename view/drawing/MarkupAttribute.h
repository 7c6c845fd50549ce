#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// Appends ` name="value"` to a start tag, the value escaped as AppendMarkupEscaped does
// (platform/MarkupEscape.h); the name is written as it is.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value);

}  // namespace orbitrelle
