#pragma once

#include <cstddef>
#include <string_view>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// Lays the graph out with Graphviz: neato for up to kNeatoLimit nodes, sfdp above, on the edges
// of EdgesForLayout (view/LayoutEdges.h) with kUserItemEdgesPerNode, joining edges included.
// Nodes are ellipses sized to their labels, kept from overlapping (above
// kFullOverlapRemovalUpTo nodes, all but slightly). Returns the node positions, with a margin
// around the drawing. Raises EViewError when Graphviz fails.
inline constexpr int kNeatoLimit = 400;
inline constexpr std::size_t kUserItemEdgesPerNode = 3;
inline constexpr std::size_t kFullOverlapRemovalUpTo = 5000;
GraphPlacement LayOutGraph(const ViewGraph& graph);

// The engine for a graph of that many nodes: "neato" or "sfdp".
constexpr std::string_view LayoutEngineFor(std::size_t nodeCount) noexcept {
    return nodeCount <= kNeatoLimit ? "neato" : "sfdp";
}

}  // namespace orbitrelle
