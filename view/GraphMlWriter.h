#pragma once

#include <functional>
#include <string_view>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// Hands the graph to write as a GraphML document, in pieces of about a megabyte, so that a graph
// of millions of edges never stands as one text in memory. The document is (undirected) for desktop
// graph tools. The graph's data holds its GraphXML id as "name"; each node keeps its GraphXML name
// as id and has a label, a kind (user, item, other), its place (x, y: the centre of its box in
// the placement, in points, y growing downwards), its group of similar nodes among its kind
// (group: 0 the largest) where it has one, plus fill colour, line colour and image where the
// document gives them; each edge has its kind (among-users, among-items, user-item,
// joining, other), colour, line width and line style, its label where there is one, and a weight
// where the label is a number (with a decimal point or comma). All text is escaped.
// REQUIRES: placement.Boxes holds a box for every node.
void WriteGraphMl(const ViewGraph& graph, const GraphPlacement& placement,
                  const std::function<void(std::string_view)>& write);

}  // namespace orbitrelle
