#pragma once

#include <string_view>

#include "view/ViewGraph.h"

namespace orbitrelle {

// Reads the first graph of a GraphXML document: its id, every node element (name, label, line
// and fill colour, fill image) and every edge element (ends, label, line width, style and
// colour), in document order. The DOCTYPE is skipped, never loaded; the xlink: prefix needs no
// declaration; CR LF reads as LF. Text that is not UTF-8 is read as Windows-1252. Raises
// EViewError with the line for malformed XML, a node without a name or with a name already
// taken, and an edge whose end names no node; without a line when there is no graph element.
ViewGraph ReadGraphXml(std::string_view text);

}  // namespace orbitrelle
