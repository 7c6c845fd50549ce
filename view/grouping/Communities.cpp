#include "view/grouping/Communities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "view/grouping/Louvain.h"
#include "view/looks/GroupPalette.h"

namespace orbitrelle {

namespace {

// Groups the nodes that the edges of the given kind touch, by Louvain on those edges weighted
// by their similarity, and numbers the groups of each kind of node apart into the given member,
// as GroupNumbers says.
GroupNumbers FindGroupsOn(ViewGraph& graph, EdgeKind on, int ViewNode::*member) {
    GroupNumbers numbers;
    // Only the nodes that some edge touches take part, numbered in document order.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<std::uint32_t> local(graph.Nodes.size(), kNone);
    std::size_t count = 0;
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind != on || graph.WeightOf(edge).value_or(1) <= 0) continue;
        local[edge.Source] = local[edge.Target] = 0;
        ++count;
    }
    if (count == 0) return numbers;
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
    // member; users' groups from 1, items' after them.
    std::array<std::size_t, 2> kindNodes{};
    for (const ViewNode& node : graph.Nodes) {
        if (node.Kind != NodeKind::Other) ++kindNodes[GroupNumbers::Side(node.Kind)];
    }
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item}) {
        const std::size_t side = GroupNumbers::Side(kind);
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
        numbers.Count[side] = static_cast<int>(order.size());
        // A colour of its own for each group of 1 % of its kind or more, as far as the hues go.
        while (static_cast<std::size_t>(numbers.Coloured[side]) <
                   std::min(order.size(), kGroupHues) &&
               100 * size[order[static_cast<std::size_t>(numbers.Coloured[side])]] >=
                   kindNodes[side]) {
            ++numbers.Coloured[side];
        }
        const int firstNumber = numbers.First(kind);
        std::vector<int> number(size.size(), kNoGroup);
        for (std::size_t r = 0; r < order.size(); ++r) {
            number[order[r]] = firstNumber + static_cast<int>(r);
        }
        for (std::size_t m = 0; m < members.size(); ++m) {
            ViewNode& node = graph.Nodes[members[m]];
            if (node.Kind == kind) node.*member = number[groups[m]];
        }
    }
    return numbers;
}

}  // namespace

void FindCommunities(ViewGraph& graph) {
    for (ViewNode& node : graph.Nodes) node.Community = node.RatingCommunity = kNoGroup;
    // Users' similarity groups come from the edges among users, items' from those among items:
    // the numbers of the second run follow those of the first.
    const GroupNumbers users = FindGroupsOn(graph, EdgeKind::AmongUsers, &ViewNode::Community);
    const int itemsFrom = users.Count[0];
    const GroupNumbers items = FindGroupsOn(graph, EdgeKind::AmongItems, &ViewNode::Community);
    for (ViewNode& node : graph.Nodes) {
        if (node.Kind == NodeKind::Item && node.Community != kNoGroup) node.Community += itemsFrom;
    }
    graph.Groups = {.Count = {users.Count[0], items.Count[1]},
                    .Coloured = {users.Coloured[0], items.Coloured[1]}};
    graph.RatingGroups = FindGroupsOn(graph, EdgeKind::UserItem, &ViewNode::RatingCommunity);
}

}  // namespace orbitrelle
