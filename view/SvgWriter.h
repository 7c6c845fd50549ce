#pragma once

#include <string>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// Appends the graph as one <svg> element, a file of its own or inline in a page. Under
// g.viewport: g.edges with one line.edge per drawn edge (every edge but the joining ones) in its
// colour, width and style, its ends in data-source and data-target (node indices), its label in
// data-label and, with the ends' labels, in its title; then g.nodes with one g.node per node (id
// "node-i", its label in data-label and title), an ellipse in the node's colours and the label as
// text. All text is escaped. REQUIRES: placement.Boxes holds a box for every node of the graph.
void AppendSvg(std::string& out, const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
