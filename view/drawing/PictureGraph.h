#pragma once

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// What the pictures (.svg, .png) show of the graph, as the page shows it at first: each user and
// item filled in the colour of its group of similar nodes (GroupColour, the page's palette),
// nodes of neither kind in their own colours; and the user-item edges only when userItemEdges is
// set or when there are at most kAllUserItemEdgesUpTo (view/reading/ViewGraph.h) of them, the count
// of those left out in LeftOutUserItemEdges.
ViewGraph PictureOf(const ViewGraph& graph, bool userItemEdges);

}  // namespace orbitrelle
