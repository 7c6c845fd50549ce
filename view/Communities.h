#pragma once

#include "view/ViewGraph.h"

namespace orbitrelle {

// Sets each node's Community: its group of similar nodes among the nodes of its kind, found by
// Louvain modularity on the edges among users (for users) or among items (for items), each
// weighted by its similarity (the label read as a number, 1 when it holds none; an edge of weight
// 0 or less says nothing of likeness and is passed over). Within a kind, 0 is the largest group,
// 1 the next, groups of one size in the order of their first node. A node with no such edge is
// in no group (-1), as is every node of neither kind. A fixed seed makes the groups the same in
// every run. Raises std::bad_alloc when memory runs out.
void FindCommunities(ViewGraph& graph);

}  // namespace orbitrelle
