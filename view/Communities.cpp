#include "view/Communities.h"

#include <igraph/igraph.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbitrelle {

namespace {

// Louvain visits the nodes in a random order; one seed for every run keeps the groups, and so
// every output, byte for byte the same.
constexpr unsigned long kSeed = 20261222;

void Check(igraph_error_t status) {
    if (status == IGRAPH_SUCCESS) return;
    if (status == IGRAPH_ENOMEM) throw std::bad_alloc();
    throw std::runtime_error(std::string("finding the groups failed: ") + igraph_strerror(status));
}

// igraph's own handler aborts the process; its status codes become exceptions in Check instead.
void IgnoreErrors() {
    static const bool once = [] {
        igraph_set_error_handler(igraph_error_handler_ignore);
        igraph_set_warning_handler(igraph_warning_handler_ignore);
        return true;
    }();
    (void)once;
}

struct TIntVector {
    igraph_vector_int_t V;
    explicit TIntVector(igraph_integer_t size = 0) { Check(igraph_vector_int_init(&V, size)); }
    ~TIntVector() { igraph_vector_int_destroy(&V); }
    TIntVector(const TIntVector&) = delete;
    TIntVector& operator=(const TIntVector&) = delete;
};

struct TRealVector {
    igraph_vector_t V;
    explicit TRealVector(igraph_integer_t size) { Check(igraph_vector_init(&V, size)); }
    ~TRealVector() { igraph_vector_destroy(&V); }
    TRealVector(const TRealVector&) = delete;
    TRealVector& operator=(const TRealVector&) = delete;
};

struct TGraph {
    igraph_t G;
    TGraph(const TIntVector& ends, igraph_integer_t nodes) {
        Check(igraph_create(&G, &ends.V, nodes, IGRAPH_UNDIRECTED));
    }
    ~TGraph() { igraph_destroy(&G); }
    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;
};

void FindCommunitiesOf(ViewGraph& graph, EdgeKind among) {
    struct TWeighted {
        std::uint32_t Source;
        std::uint32_t Target;
        double Weight;
    };
    std::vector<TWeighted> edges;
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind != among) continue;
        const double weight = graph.WeightOf(edge).value_or(1);
        if (weight > 0) edges.push_back({edge.Source, edge.Target, weight});
    }
    if (edges.empty()) return;

    // Only the nodes that some edge touches take part, numbered in document order.
    constexpr int kNone = -1;
    std::vector<int> local(graph.Nodes.size(), kNone);
    for (const TWeighted& edge : edges) {
        local[static_cast<std::size_t>(edge.Source)] = 0;
        local[static_cast<std::size_t>(edge.Target)] = 0;
    }
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < local.size(); ++i) {
        if (local[i] == kNone) continue;
        local[i] = static_cast<int>(members.size());
        members.push_back(i);
    }

    TIntVector ends(static_cast<igraph_integer_t>(2 * edges.size()));
    TRealVector weights(static_cast<igraph_integer_t>(edges.size()));
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto at = static_cast<igraph_integer_t>(e);
        VECTOR(ends.V)[2 * at] = local[static_cast<std::size_t>(edges[e].Source)];
        VECTOR(ends.V)[2 * at + 1] = local[static_cast<std::size_t>(edges[e].Target)];
        VECTOR(weights.V)[at] = edges[e].Weight;
    }
    const TGraph similar(ends, static_cast<igraph_integer_t>(members.size()));
    TIntVector membership;
    igraph_rng_seed(igraph_rng_default(), kSeed);
    Check(igraph_community_multilevel(&similar.G, &weights.V, 1, &membership.V, nullptr, nullptr));

    // Renumber: the largest group first, groups of one size by their first member.
    std::vector<std::size_t> size;
    std::vector<std::size_t> first;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto group =
            static_cast<std::size_t>(VECTOR(membership.V)[static_cast<igraph_integer_t>(m)]);
        if (group >= size.size()) {
            size.resize(group + 1, 0);
            first.resize(group + 1, members.size());
        }
        if (size[group]++ == 0) first[group] = m;
    }
    std::vector<std::size_t> order(size.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return size[a] != size[b] ? size[a] > size[b] : first[a] < first[b];
    });
    std::vector<int> rank(size.size());
    for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<int>(r);
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto group =
            static_cast<std::size_t>(VECTOR(membership.V)[static_cast<igraph_integer_t>(m)]);
        graph.Nodes[members[m]].Community = rank[group];
    }
}

}  // namespace

void FindCommunities(ViewGraph& graph) {
    IgnoreErrors();
    for (ViewNode& node : graph.Nodes) node.Community = -1;
    FindCommunitiesOf(graph, EdgeKind::AmongUsers);
    FindCommunitiesOf(graph, EdgeKind::AmongItems);
}

}  // namespace orbitrelle
