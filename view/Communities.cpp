#include "view/Communities.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "view/Louvain.h"

namespace orbitrelle {

namespace {

// Groups the nodes that the edges of the given kind touch, by Louvain on those edges weighted
// by their similarity, and numbers the groups of each kind of node apart into the given member.
void FindGroupsOn(ViewGraph& graph, EdgeKind on, int ViewNode::*member) {
    // Only the nodes that some edge touches take part, numbered in document order.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<std::uint32_t> local(graph.Nodes.size(), kNone);
    std::size_t count = 0;
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind != on || graph.WeightOf(edge).value_or(1) <= 0) continue;
        local[edge.Source] = local[edge.Target] = 0;
        ++count;
    }
    if (count == 0) return;
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < local.size(); ++i) {
        if (local[i] == kNone) continue;
        local[i] = static_cast<std::uint32_t>(members.size());
        members.push_back(i);
    }
    const std::vector<std::uint32_t> groups =
        LouvainGroups(static_cast<std::uint32_t>(members.size()), [&](const auto& take) {
            for (const ViewEdge& edge : graph.Edges) {
                if (edge.Kind != on) continue;
                const double weight = graph.WeightOf(edge).value_or(1);
                if (weight > 0) take({local[edge.Source], local[edge.Target], weight});
            }
        });

    // Within each kind of node: the largest group first, groups of one size by their first
    // member.
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item}) {
        std::vector<std::size_t> size(members.size(), 0);
        std::vector<std::size_t> first(members.size(), members.size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (graph.Nodes[members[m]].Kind != kind) continue;
            if (size[groups[m]]++ == 0) first[groups[m]] = m;
        }
        std::vector<std::size_t> order;
        for (std::size_t g = 0; g < size.size(); ++g) {
            if (size[g] > 0) order.push_back(g);
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return size[a] != size[b] ? size[a] > size[b] : first[a] < first[b];
        });
        std::vector<int> rank(size.size(), -1);
        for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<int>(r);
        for (std::size_t m = 0; m < members.size(); ++m) {
            ViewNode& node = graph.Nodes[members[m]];
            if (node.Kind == kind) node.*member = rank[groups[m]];
        }
    }
}

}  // namespace

void FindCommunities(ViewGraph& graph) {
    for (ViewNode& node : graph.Nodes) node.Community = node.RatingCommunity = -1;
    FindGroupsOn(graph, EdgeKind::AmongUsers, &ViewNode::Community);
    FindGroupsOn(graph, EdgeKind::AmongItems, &ViewNode::Community);
    FindGroupsOn(graph, EdgeKind::UserItem, &ViewNode::RatingCommunity);
}

}  // namespace orbitrelle
