#pragma once

#include <functional>
#include <string_view>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Hands the graph to write as a GraphML document, in pieces of about a megabyte, so that a graph
// of millions of edges never stands as one text in memory. The document is (undirected) for desktop
// graph tools and analysis libraries. The graph's data holds its GraphXML id as "name"; each node
// keeps its GraphXML name as id and has a label, a kind (user, item, other), its place (x, y: the
// centre of its box in the placement, in points, y growing downwards, in the page's single
// precision), both its groups as whole numbers, written on every node (group: of similar nodes;
// rating_group: by its ratings; each as GroupNumbers numbers them, -1 for none, also the keys'
// default), plus fill colour, line colour and image. Each edge has its kind (among-users,
// among-items, user-item, joining, other), its label where there is one, and a weight: the number
// its label holds (with a decimal point or comma), 0 for a joining edge, else 1. What most nodes or
// edges share is a key's <default> and written only where it differs (a colour or style that an
// edge lacks, where the default has one, is written empty): a node's kind and colours, an edge's
// kind, colour, line width and line style, the weight 1. A joining edge always writes its kind, so
// that a reader that keeps the defaults apart still drops them by it. Edges have no id and the
// keys of the edges' data short ids, so that a graph of millions of edges costs some 100 bytes an
// edge. All text is escaped.
// REQUIRES: placement.Boxes holds a box for every node.
void WriteGraphMl(const ViewGraph& graph, const GraphPlacement& placement,
                  const std::function<void(std::string_view)>& write);

}  // namespace orbitrelle
