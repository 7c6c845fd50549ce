#pragma once

#include <string>

#include "view/ViewGraph.h"

namespace orbitrelle {

// Appends the graph as a GraphML document (undirected) for desktop graph tools. The graph's data
// holds its GraphXML id as "name"; each node keeps its GraphXML name as id and has a label and a
// kind (user, item, other), plus fill colour, line colour and image where the document gives
// them; each edge has its kind (among-users, among-items, user-item, joining, other), colour,
// line width and line style, its label where there is one, and a weight where the label is a
// number (with a decimal point or comma). All text is escaped.
void AppendGraphMl(std::string& out, const ViewGraph& graph);

}  // namespace orbitrelle
