#pragma once

#include <string>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// Appends a self-contained HTML page that shows the graph: a head line with the graph id, a
// search box (#search-box in form #search), zoom buttons and a legend with the count of each
// kind of node and drawn edge; a status line (#status); the SVG of AppendSvg inline in #stage;
// the page's own style sheet and script inline. Its content security policy lets it load
// nothing, so it works the same from a file:// URL and offline. All text is escaped.
void AppendHtmlPage(std::string& out, const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
