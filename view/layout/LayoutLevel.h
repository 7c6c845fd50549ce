#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace orbitrelle {

// An edge that shapes the layout: its ends (node indices) and how strongly it pulls them
// together.
struct LayoutEdge {
    int Source = 0;
    int Target = 0;
    double Weight = 1;
};

// A place in the plane of a layout.
struct LayoutPoint {
    double X = 0;
    double Y = 0;
};

// One level of a multilevel layout: an undirected weighted graph in compressed rows, every edge
// in the rows of both its ends, each row by rising neighbour, no loops, no repeated neighbour.
// A node of a coarser level stands for a group of nodes of the finer one; its Mass is how many
// nodes of the finest level it holds, and the weight of an edge is the sum of the weights of the
// finer edges it stands for.
struct LayoutLevel {
    std::vector<std::size_t> RowStart;  // node i's neighbours are at [RowStart[i], RowStart[i + 1])
    std::vector<int> Neighbour;
    std::vector<double> Weight;
    std::vector<double> Mass;

    std::size_t NodeCount() const noexcept { return Mass.size(); }
};

// The finest level of nodeCount nodes of mass 1: edges to themselves and edges of a weight that
// is not above 0 are dropped, an edge repeated (either way round) is taken once, at its
// largest weight. REQUIRES: every end in [0, nodeCount).
// Cost: O(nodes + edges log edges).
LayoutLevel FinestLevel(std::size_t nodeCount, std::span<const LayoutEdge> edges);

// The next coarser level (after Walshaw's multilevel scheme): nodes matched in pairs along
// their strongest edge for their masses, in a fixed pseudo-random order; a node left over pairs
// with another left over beside the same neighbour (the leaves of a star), or else joins its
// strongest neighbour's pair. Sets parent[i] to the coarse node of node i; coarse nodes are
// numbered by their first fine node. A node without edges stays alone. Cost: O(nodes + edges),
// the coarse rows built side by side, the same graph on any number of processors.
LayoutLevel CoarserLevel(const LayoutLevel& fine, std::vector<int>& parent);

}  // namespace orbitrelle
