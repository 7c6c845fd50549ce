#pragma once

#include <cstddef>
#include <vector>

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// The edges that shape the layout, a flag per edge of the graph. Up to kAllUserItemEdgesUpTo
// user-item edges, every edge. Above, every edge but the user-item ones, and of those only the
// perNode of each user and of each item whose pair of ends hashes lowest: enough to place users
// near what they rated, at a cost that follows the nodes rather than the ratings. The choice
// depends on the graph alone, so it is the same in every run.
std::vector<bool> EdgesForLayout(const ViewGraph& graph, std::size_t perNode);

// A flag per edge of the graph: every edge but the user-item ones, and of those the perNode of
// each user and of each item whose pair of ends hashes lowest (an edge chosen by both its ends
// counts once), so at most perNode times the users and items. The same graph gives the same
// choice in every run. One pass over the edges; perNode picks held per node.
std::vector<bool> FewUserItemEdgesOfEachNode(const ViewGraph& graph, std::size_t perNode);

}  // namespace orbitrelle
