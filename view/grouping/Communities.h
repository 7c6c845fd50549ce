#pragma once

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Sets each node's two groups, both found by Louvain modularity (view/grouping/Louvain.h), each
// edge weighted by the number its label holds (1 when it holds none; an edge of weight 0 or less
// says nothing of likeness and is passed over):
//   Community        its group of similar nodes among the nodes of its kind, found on the edges
//                    among users (for users) or among items (for items);
//   RatingCommunity  its group found on the user-item edges, users and items together, so that
//                    every node with a rating has one.
// Each grouping is numbered as GroupNumbers (view/reading/ViewGraph.h) says, in graph.Groups and
// graph.RatingGroups: users' groups from 1, the largest first, groups of one size in the order of
// their first node, then items' groups after them; those of 1 % of their kind or more, up to the
// palette's hues, take a colour of their own. A node with no such edge is in no group
// (kNoGroup), as is every node of neither kind. The groups are the same in every run. Time and
// memory grow with the edges. Raises std::bad_alloc when memory runs out.
void FindCommunities(ViewGraph& graph);

}  // namespace orbitrelle
