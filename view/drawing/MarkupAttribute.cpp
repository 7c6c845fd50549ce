/*
 * Builds an attribute in place at the end of the caller's string, leading space included.
 */
#include "view/drawing/MarkupAttribute.h"

#include "platform/MarkupEscape.h"

namespace orbitrelle {

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendMarkupEscaped(out, value);
    out += '"';
}

}  // namespace orbitrelle
