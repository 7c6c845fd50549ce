#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orbitrelle {

// An undirected edge of weight Weight > 0; an edge from a node to itself counts twice in the
// node's degree, as in the adjacency matrix.
struct WeightedEdge {
    std::uint32_t A = 0;
    std::uint32_t B = 0;
    double Weight = 1;
};

// Hands each edge to its argument: the same edges in the same order every time it is called.
using WeightedEdges = std::function<void(const std::function<void(const WeightedEdge&)>& take)>;

// The groups of nodes 0 .. nodes - 1 that Louvain modularity finds (V. D. Blondel,
// J.-L. Guillaume, R. Lambiotte, E. Lefebvre, "Fast unfolding of communities in large
// networks", J. Stat. Mech. (2008) P10008): each node in turn, in the order of its number,
// moves to the neighbouring group that raises the modularity most, until a sweep raises it by
// less than a millionth; then each group becomes one node and the same begins again, until no
// node moves. The order is fixed and ties keep the node where it is (else the group met first
// among its neighbours), so the groups are the same in every run. Returns a group number per
// node; a node without edges is a group of its own. Time grows with the edges times the sweeps (a
// few tens for graphs of millions of edges), memory with the nodes and the edges (24 bytes an edge:
// the edges are gone through twice, and never held). Raises std::bad_alloc when memory runs out.
std::vector<std::uint32_t> LouvainGroups(std::uint32_t nodes, const WeightedEdges& edges);

// The modularity of the grouping: the share of the weight within groups, less what a random
// graph of the same degrees would put there; 0 for a graph without edges.
double Modularity(std::uint32_t nodes, const std::vector<WeightedEdge>& edges,
                  const std::vector<std::uint32_t>& groups);

}  // namespace orbitrelle
