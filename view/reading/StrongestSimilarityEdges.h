#pragma once

#include <cstddef>
#include <vector>

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// The weaker similarity edges of a graph, taken out of it with their places in its edge list, so
// that a run can draw the graph without them and then hand it whole to a writer that wants every
// edge, without a copy of the graph.
struct TLeftOutEdges {
    std::vector<std::size_t> Places;  // rising
    std::vector<ViewEdge> Edges;
};

// Moves the similarity edges (among users, among items) past the `most` strongest out of the
// graph, setting its LeftOutEdges and LeftOutAtNodes: those of the largest weight stay (a label
// that holds no number is the weakest), the earlier of equal ones; every other edge stays, and the
// rest keep their order. Costs linear time in the edges (a selection, not a sort).
TLeftOutEdges TakeOutWeakestSimilarityEdges(ViewGraph& graph, std::size_t most);

// Moves them back to their places, setting LeftOutEdges to 0 and emptying LeftOutAtNodes.
void PutBack(ViewGraph& graph, TLeftOutEdges&& leftOut);

}  // namespace orbitrelle
