#pragma once

#include "view/ViewGraph.h"

namespace orbitrelle {

// Sets each node's two groups, both found by Louvain modularity (view/Louvain.h), each edge
// weighted by the number its label holds (1 when it holds none; an edge of weight 0 or less
// says nothing of likeness and is passed over):
//   Community        its group of similar nodes among the nodes of its kind, found on the edges
//                    among users (for users) or among items (for items);
//   RatingCommunity  its group found on the user-item edges, users and items together, so that
//                    every node with a rating has one.
// Within a kind, 0 is the largest group, 1 the next, groups of one size in the order of their
// first node; users' and items' groups are numbered apart. A node with no such edge is in no
// group (-1), as is every node of neither kind. The groups are the same in every run. Time and
// memory grow with the edges. Raises std::bad_alloc when memory runs out.
void FindCommunities(ViewGraph& graph);

}  // namespace orbitrelle
