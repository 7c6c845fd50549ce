#pragma once

#include <cstddef>
#include <functional>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Lays the graph out (view/layout/ForceLayout.h) on the edges of EdgesForLayout
// (view/layout/LayoutEdges.h) with kUserItemEdgesPerNode, joining edges included, similarity edges
// pulling hardest, and every node with a group found on the ratings (view/grouping/Communities.h:
// RatingCommunity) tied to a hidden centre of its group, the more loosely the more similarity edges
// it has, so that the groups of one taste stand together however few of their ratings the layout
// takes. Nodes are ellipses sized to their labels (view/layout/NodeSize.h), kept from overlapping
// (view/layout/OverlapRemoval.h); nodes without an edge stand in rows under the drawing. Returns
// the node positions, with a margin around the drawing, the same in every run. Raises
// std::bad_alloc when memory runs out. stopIfAsked, when given, is called on the calling thread
// before every step of the layout and round of the overlap removal; what it raises ends the
// layout. Cost: that of the layout, O((nodes + edges) log nodes).
inline constexpr std::size_t kUserItemEdgesPerNode = 3;
GraphPlacement LayOutGraph(const ViewGraph& graph, const std::function<void()>& stopIfAsked = {});

}  // namespace orbitrelle
