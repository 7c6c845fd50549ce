/*
 * Checks the choice of layout edges on both sides of the user-item limit, on graphs where every
 * user is joined to every item. Below the sampling point the whole graph must be chosen; above it,
 * the tests bound how many edges are kept in total and at each node, then repeat the choice with
 * the edges reversed.
 */
#include "view/layout/LayoutEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orbitrelle {
namespace {

// users x items user-item edges (every pair), then a chain of similarity edges among the users.
ViewGraph Ratings(std::uint32_t users, std::uint32_t items) {
    ViewGraph graph;
    for (std::uint32_t u = 0; u < users; ++u) graph.Nodes.push_back({.Kind = NodeKind::User});
    for (std::uint32_t i = 0; i < items; ++i) graph.Nodes.push_back({.Kind = NodeKind::Item});
    for (std::uint32_t u = 0; u < users; ++u) {
        for (std::uint32_t i = 0; i < items; ++i) {
            // Items are numbered after the users: with 200 users, item 0 is node 200.
            graph.Edges.push_back({.Source = u, .Target = users + i, .Kind = EdgeKind::UserItem});
        }
    }
    for (std::uint32_t u = 1; u < users; ++u) {
        graph.Edges.push_back({.Source = u - 1, .Target = u, .Kind = EdgeKind::AmongUsers});
    }
    return graph;
}

TEST(LayoutEdges, TakesEveryEdgeUpToTheLimit) {
    const ViewGraph graph = Ratings(200, 100);  // 20,000 user-item edges
    const std::vector<bool> laidOut = EdgesForLayout(graph, 3);
    EXPECT_EQ(std::count(laidOut.begin(), laidOut.end(), true), 20000 + 199);
}

TEST(LayoutEdges, AboveTheLimitSamplesABoundedFewOfEachNodesUserItemEdges) {
    // One item more makes 20,200 user-item edges, enough to start the sampling.
    ViewGraph graph = Ratings(200, 101);
    const std::vector<bool> laidOut = EdgesForLayout(graph, 3);

    std::vector<int> kept(graph.Nodes.size(), 0);
    std::size_t keptUserItem = 0;
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        const ViewEdge& edge = graph.Edges[e];
        if (edge.Kind != EdgeKind::UserItem) {
            EXPECT_TRUE(laidOut[e]) << e;
        } else if (laidOut[e]) {
            ++keptUserItem;
            ++kept[static_cast<std::size_t>(edge.Source)];
            ++kept[static_cast<std::size_t>(edge.Target)];
        }
    }
    // At most 3 x 301 = 903, fewer when both ends choose the same edge.
    EXPECT_LE(keptUserItem, 3 * graph.Nodes.size());
    // A node may keep more than its own 3 picks, since its partners' picks count for it too.
    EXPECT_GE(*std::min_element(kept.begin(), kept.end()), 3);
    // Items are not all chosen by the first users: the sample spreads over each node's partners.
    EXPECT_LT(*std::max_element(kept.begin() + 200, kept.end()), 20);

    // The choice follows the edges, not their order in the document.
    std::vector<std::pair<int, int>> chosen;
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        if (laidOut[e]) chosen.emplace_back(graph.Edges[e].Source, graph.Edges[e].Target);
    }
    // The flags go by edge position, so the chosen pairs are gathered before the edges are
    // reversed.
    std::reverse(graph.Edges.begin(), graph.Edges.end());
    const std::vector<bool> reversed = EdgesForLayout(graph, 3);
    std::vector<std::pair<int, int>> chosenReversed;
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        if (reversed[e]) chosenReversed.emplace_back(graph.Edges[e].Source, graph.Edges[e].Target);
    }
    std::sort(chosen.begin(), chosen.end());
    std::sort(chosenReversed.begin(), chosenReversed.end());
    EXPECT_EQ(chosen, chosenReversed);
}

}  // namespace
}  // namespace orbitrelle
