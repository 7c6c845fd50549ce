#pragma once

#include <string>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// The graph drawn at the placement as PNG bytes by Graphviz's cairo renderer at 96 dpi, shrunk to
// at most 3,840 pixels a side: every edge but the joining ones, in its colour, width and style,
// under the nodes, which are filled and outlined in their colours and show their labels.
// REQUIRES: placement.Boxes holds a box for every node. Raises EViewError when Graphviz fails.
std::string RenderPng(const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
