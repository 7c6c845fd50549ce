#pragma once

#include <functional>
#include <string_view>

#include "platform/Console.h"
#include "platform/TLineSink.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Appends one node line per row of the table (named prefix + row index, labelled with the row
// name), then one empty line; prints a progress figure after each node (many in one write) and
// the final figure.
// An empty fill colour, image or data reference base leaves out the piece that uses it. Names,
// image and base are written as XML text (AppendMarkupEscaped with kGraphXmlEscaping).
void WriteNodes(TLineSink& document, const TZytoPrimitiveTable& table, std::string_view prefix,
                std::string_view lineColour, std::string_view fillColour, std::string_view image,
                std::string_view dataReferenceBase, TConsole& console);

// The same for count nodes whose labels label(i) gives, for nodes that are no table's rows;
// given reference, node i's data reference is reference(i) as it stands (no base, no slash) in
// place of the one the base makes. The views need to live only until the next call.
void WriteNodes(TLineSink& document, int count, const std::function<std::string_view(int)>& label,
                std::string_view prefix, std::string_view lineColour, std::string_view fillColour,
                std::string_view image, std::string_view dataReferenceBase, TConsole& console,
                const std::function<std::string_view(int)>& reference = {});

}  // namespace orbitrelle
