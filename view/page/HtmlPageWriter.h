#pragma once

#include <string>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Appends a self-contained HTML page that draws the graph with WebGL: a side panel (search
// box #search-box, edge toggles, similarity slider, colour legend, node details) beside the
// stage (#stage), the graph packed by AppendPagePayload in an inert JSON element
// (#graph-data), and the page's own style sheet and script inline. Its content security policy
// lets it load nothing and run only that style sheet and script, so it works the same from a
// file:// URL and offline. All text is escaped.
void AppendHtmlPage(std::string& out, const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
