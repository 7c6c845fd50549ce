/*
 * Checks how the levels of a multilevel layout are built from an edge list and then coarsened. A
 * shared helper rebuilds each coarse graph the slow, plain way from the fine level and the
 * parents, and compares masses and rows with it. The tests apply it to a star and to a large ring
 * with chords, whose levels are also rebuilt under forced thread counts and must come out
 * identical.
 */
#include "view/layout/LayoutLevel.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/ParallelFor.h"
#include "view/layout/HashMix.h"

namespace orbitrelle {
namespace {

struct TRow {
    int Neighbour;
    double Weight;
    friend bool operator==(const TRow&, const TRow&) = default;
};

std::vector<TRow> RowOf(const LayoutLevel& level, std::size_t node) {
    std::vector<TRow> row;
    for (std::size_t k = level.RowStart[node]; k < level.RowStart[node + 1]; ++k) {
        row.push_back({level.Neighbour[k], level.Weight[k]});
    }
    return row;
}

TEST(LayoutLevel, FinestLevelTakesARepeatedEdgeOnceAndDropsLoopsAndEdgesOfNoWeight) {
    // The edge 0-2 comes both ways round, at 1 and 0.5, and stays once at 1. Node 1 has only a
    // loop and edges of weight 0 and -2, so its row ends up empty; node 4 is in no edge at all.
    const std::vector<LayoutEdge> edges = {{2, 0, 1}, {0, 2, 0.5}, {1, 1, 3},
                                           {1, 2, 0}, {2, 1, -2},  {3, 0, 2}};
    const LayoutLevel level = FinestLevel(5, edges);
    EXPECT_EQ(level.Mass, std::vector<double>(5, 1.0));
    EXPECT_EQ(RowOf(level, 0), (std::vector<TRow>{{2, 1}, {3, 2}}));
    EXPECT_EQ(RowOf(level, 1), std::vector<TRow>{});
    EXPECT_EQ(RowOf(level, 2), (std::vector<TRow>{{0, 1}}));
    EXPECT_EQ(RowOf(level, 3), (std::vector<TRow>{{0, 2}}));
    EXPECT_EQ(RowOf(level, 4), std::vector<TRow>{});
}

// Checks what holds of every coarsening: parents in range and numbered by first member, each
// coarse node's mass the sum of its members', and each coarse edge the sum of the fine edges
// between its ends' members.
void ExpectCoarsenedFrom(const LayoutLevel& fine, const LayoutLevel& coarse,
                         const std::vector<int>& parent) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(parent.size(), fine.NodeCount());
    std::vector<double> mass(coarse.NodeCount(), 0);
    int next = 0;
    for (std::size_t i = 0; i < parent.size(); ++i) {
        // A parent is either one already seen or the next unused number: 0, 0, 1, 0, 2 passes,
        // while 0, 2 fails at its second entry.
        ASSERT_LE(parent[i], next) << i;
        if (parent[i] == next) ++next;
        mass[static_cast<std::size_t>(parent[i])] += fine.Mass[i];
    }
    EXPECT_EQ(static_cast<std::size_t>(next), coarse.NodeCount());
    EXPECT_EQ(mass, coarse.Mass);
    std::vector<std::vector<TRow>> expected(coarse.NodeCount());
    for (std::size_t i = 0; i < fine.NodeCount(); ++i) {
        for (const TRow& edge : RowOf(fine, i)) {
            const int from = parent[i];
            const int to = parent[static_cast<std::size_t>(edge.Neighbour)];
            if (from == to) continue;
            std::vector<TRow>& row = expected[static_cast<std::size_t>(from)];
            auto at = std::find_if(row.begin(), row.end(),
                                   [&](const TRow& r) { return r.Neighbour == to; });
            if (at == row.end()) {
                row.push_back({to, edge.Weight});
            } else {
                // With groups {0, 1} and {2, 3}, fine edges 0-2 of weight 1 and 1-3 of weight 2
                // become one coarse edge of weight 3.
                at->Weight += edge.Weight;
            }
        }
    }
    for (std::size_t c = 0; c < coarse.NodeCount(); ++c) {
        std::sort(expected[c].begin(), expected[c].end(),
                  [](const TRow& a, const TRow& b) { return a.Neighbour < b.Neighbour; });
        EXPECT_EQ(RowOf(coarse, c), expected[c]) << c;
    }
}

TEST(LayoutLevel, CoarsensAStarByPairingItsLeaves) {
    // Node 0 the hub of 11 leaves; node 12 alone.
    std::vector<LayoutEdge> edges;
    for (int leaf = 1; leaf <= 11; ++leaf) edges.push_back({0, leaf, 1});
    const LayoutLevel fine = FinestLevel(13, edges);
    std::vector<int> parent;
    // One leaf pairs with the hub, which leaves 10 whose only neighbour is taken. They make 5
    // pairs, so with node 12 there are 1 + 5 + 1 = 7 coarse nodes.
    const LayoutLevel coarse = CoarserLevel(fine, parent);
    ExpectCoarsenedFrom(fine, coarse, parent);
    // The hub takes one or two leaves; the other leaves go in pairs; the lone node stays alone.
    EXPECT_LE(coarse.NodeCount(), 7u);
    EXPECT_EQ(std::count(parent.begin(), parent.end(), parent[12]), 1);
}

TEST(LayoutLevel, CoarsensTheSameOnAnyNumberOfThreads) {
    // 9,000 nodes in rings with chords, with weights and repeated edges: several blocks of rows.
    constexpr int kNodes = 9000;
    std::vector<LayoutEdge> edges;
    for (int i = 0; i < kNodes; ++i) {
        const std::uint64_t hash = HashMix(static_cast<std::uint64_t>(i));
        edges.push_back({i, (i + 1) % kNodes, 1});
        // A chord may end at i itself or repeat a ring edge. Its weight is 0.25, 1.25, 2.25 or
        // 3.25: sums of quarters are exact in a double, so the helper's exact comparison holds
        // whatever the order of adding.
        edges.push_back({i, static_cast<int>(hash % kNodes), 0.25 + static_cast<double>(hash % 4)});
    }
    const LayoutLevel fine = FinestLevel(kNodes, edges);
    std::vector<int> parent;
    const LayoutLevel coarse = CoarserLevel(fine, parent);
    ExpectCoarsenedFrom(fine, coarse, parent);
    // Pairing every node would leave 4,500; the bound of 5,400 allows for some that stay alone.
    EXPECT_LT(coarse.NodeCount(), kNodes * 6 / 10);

    std::vector<int> coarsestParent;
    // The second coarsening starts from unequal masses, which the finest level, all of mass 1,
    // does not try.
    const LayoutLevel coarsest = CoarserLevel(coarse, coarsestParent);
    ExpectCoarsenedFrom(coarse, coarsest, coarsestParent);
    // 9,000 nodes fill four blocks of 2,048 rows and part of a fifth, so the work can really be
    // shared out.
    for (const unsigned threads : {1u, 5u}) {
        const TForcedRanges forced(threads);
        const LayoutLevel again = FinestLevel(kNodes, edges);
        EXPECT_EQ(again.Neighbour, fine.Neighbour) << threads;
        EXPECT_EQ(again.Weight, fine.Weight) << threads;
        std::vector<int> againParent;
        const LayoutLevel againCoarse = CoarserLevel(again, againParent);
        EXPECT_EQ(againParent, parent) << threads;
        EXPECT_EQ(againCoarse.RowStart, coarse.RowStart) << threads;
        EXPECT_EQ(againCoarse.Neighbour, coarse.Neighbour) << threads;
        EXPECT_EQ(againCoarse.Weight, coarse.Weight) << threads;
    }
}

}  // namespace
}  // namespace orbitrelle
