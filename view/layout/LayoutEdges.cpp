/*
 * Chooses the edges that shape the layout, thinning the user-item ones when there are too many.
 * Each user-item edge is offered to both its ends, which hold their lowest pair hashes in a small
 * sorted row, and it stays if either end still holds it after the pass.
 */
#include "view/layout/LayoutEdges.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "view/layout/HashMix.h"

namespace orbitrelle {

namespace {

// A hash of the unordered pair of ends, so that the sample spreads over each node's partners
// instead of favouring those written first.
std::uint64_t PairHash(std::uint32_t a, std::uint32_t b) {
    // The larger index takes the high half, so 3 and 5 give 5 << 32 | 3 either way round.
    return HashMix(std::uint64_t{std::max(a, b)} << 32 | std::min(a, b));
}

}  // namespace

std::vector<bool> EdgesForLayout(const ViewGraph& graph, std::size_t perNode) {
    const auto userItem = static_cast<std::size_t>(
        std::count_if(graph.Edges.begin(), graph.Edges.end(),
                      [](const ViewEdge& edge) { return edge.Kind == EdgeKind::UserItem; }));
    if (userItem <= kAllUserItemEdgesUpTo) return std::vector<bool>(graph.Edges.size(), true);
    return FewUserItemEdgesOfEachNode(graph, perNode);
}

std::vector<bool> FewUserItemEdgesOfEachNode(const ViewGraph& graph, std::size_t perNode) {
    std::vector<bool> chosen(graph.Edges.size(), true);
    // Each node's perNode lowest (hash, edge) so far, in ascending order.
    struct TPick {
        std::uint64_t Hash = std::numeric_limits<std::uint64_t>::max();
        std::size_t Edge = std::numeric_limits<std::size_t>::max();
    };
    std::vector<TPick> picks(graph.Nodes.size() * perNode);
    const auto offer = [&](std::uint32_t node, TPick pick) {
        TPick* first = picks.data() + std::size_t{node} * perNode;
        TPick* last = first + perNode;
        // With perNode 0 the row is empty and last[-1] would lie outside it. An equal hash is
        // turned away, so the earlier edge stays.
        if (perNode == 0 || pick.Hash >= last[-1].Hash) return;
        TPick* at = last - 1;
        // Larger hashes move one place along and the last drops out: 5 offered to 2, 7, 9 leaves
        // 2, 5, 7.
        for (; at > first && at[-1].Hash > pick.Hash; --at) *at = at[-1];
        *at = pick;
    };
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        const ViewEdge& edge = graph.Edges[e];
        if (edge.Kind != EdgeKind::UserItem) continue;
        chosen[e] = false;
        const TPick pick{PairHash(edge.Source, edge.Target), e};
        offer(edge.Source, pick);
        offer(edge.Target, pick);
    }
    for (const TPick& pick : picks) {
        if (pick.Edge < chosen.size()) chosen[pick.Edge] = true;
    }
    return chosen;
}

}  // namespace orbitrelle
