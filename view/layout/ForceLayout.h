#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "view/layout/LayoutLevel.h"

namespace orbitrelle {

// A multilevel force-directed layout, written from the published methods:
//   C. Walshaw, "A multilevel algorithm for force-directed graph drawing", JGAA 7(3), 2003:
//     the graph coarsened by matching (view/layout/LayoutLevel.h), laid out at the coarsest level
//     and refined level by level, each node starting where its group was;
//   Y. Hu, "Efficient, high-quality force-directed graph drawing", Mathematica Journal 10(1),
//     2005: far forces by a Barnes-Hut quadtree (view/layout/BarnesHutTree.h), every node moved a
//     common step along its force, the step grown while the energy falls and shrunk when not;
//   M. Jacomy et al., "ForceAtlas2, a continuous graph layout algorithm", PLoS ONE 9(6), 2014:
//     the forces themselves, an edge pulling in proportion to its length and weight, nodes
//     pushing each other apart in proportion to their masses over their distance, and a weak
//     gravity to the centre that keeps unconnected parts near the rest; groups of densely
//     linked nodes stand apart more clearly than under springs that pull with the square.
//
// Returns a position for each of nodeCount nodes, in units of about the length of an edge of
// weight 1 between two nodes alone. Loops and edges of weight 0 or less count for nothing; a
// node without an edge that counts is left at (0, 0) for the caller to place. The same input
// gives the same positions to the last bit in every run and on any number of processors (a
// fixed seed; every sum in a fixed order). REQUIRES: every end in [0, nodeCount). Raises
// std::bad_alloc when memory runs out. Cost: O((nodes + edges) log nodes) per step, a few
// hundred steps over all the levels, side by side on every processor. stopIfAsked, when given, is
// called on the calling thread before every step; what it raises ends the layout.
std::vector<LayoutPoint> ForceLayout(std::size_t nodeCount, std::span<const LayoutEdge> edges,
                                     const std::function<void()>& stopIfAsked = {});

}  // namespace orbitrelle
