#include "view/layout/ForceLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ParallelFor.h"
#include "view/layout/HashMix.h"

namespace orbitrelle {
namespace {

double Distance(const LayoutPoint& a, const LayoutPoint& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// groups of size nodes each, every pair within a group linked, group g's first node linked to
// group g + 1's by one weak edge.
std::vector<LayoutEdge> Groups(int groups, int size) {
    std::vector<LayoutEdge> edges;
    for (int g = 0; g < groups; ++g) {
        for (int a = 0; a < size; ++a) {
            for (int b = a + 1; b < size; ++b) edges.push_back({g * size + a, g * size + b, 1});
        }
        if (g + 1 < groups) edges.push_back({g * size, (g + 1) * size, 0.05});
    }
    return edges;
}

TEST(ForceLayout, KeepsDenseGroupsApart) {
    constexpr int kSize = 30;
    for (const int groups : {2, 5}) {
        const std::vector<LayoutPoint> points =
            ForceLayout(static_cast<std::size_t>(groups * kSize), Groups(groups, kSize));
        double within = 0;
        double between = 0;
        int withinCount = 0;
        int betweenCount = 0;
        for (std::size_t a = 0; a < points.size(); ++a) {
            for (std::size_t b = a + 1; b < points.size(); ++b) {
                if (a / kSize == b / kSize) {
                    within += Distance(points[a], points[b]);
                    ++withinCount;
                } else {
                    between += Distance(points[a], points[b]);
                    ++betweenCount;
                }
            }
        }
        EXPECT_LT(within / withinCount * 3, between / betweenCount) << groups << " groups";
    }
}

TEST(ForceLayout, PlacesALeafNextToWhatItIsLinkedTo) {
    // Two groups; each of nodes 60-79 is linked to one node of group 0 (even) or 1 (odd) alone.
    std::vector<LayoutEdge> edges = Groups(2, 30);
    for (int leaf = 60; leaf < 80; ++leaf) edges.push_back({leaf, (leaf % 2) * 30 + leaf % 7, 0.1});
    const std::vector<LayoutPoint> points = ForceLayout(80, edges);
    LayoutPoint centres[2];
    for (std::size_t i = 0; i < 60; ++i) {
        centres[i / 30].X += points[i].X / 30;
        centres[i / 30].Y += points[i].Y / 30;
    }
    for (std::size_t leaf = 60; leaf < 80; ++leaf) {
        EXPECT_LT(Distance(points[leaf], centres[leaf % 2]),
                  Distance(points[leaf], centres[1 - leaf % 2]))
            << leaf;
    }
}

TEST(ForceLayout, GivesTheSamePositionsInEveryRunOnAnyNumberOfThreads) {
    // Enough nodes for several levels; the forced ranges share every step out.
    constexpr std::size_t kNodes = 700;
    std::vector<LayoutEdge> edges;
    for (std::uint64_t e = 0; e < 3 * kNodes; ++e) {
        const auto source = static_cast<int>(e % kNodes);
        // Mostly near neighbours, some far, so that groups form and meet.
        const std::uint64_t hash = HashMix(e);
        const auto reach = static_cast<int>(hash % 8 == 0 ? hash % kNodes : hash % 40);
        edges.push_back({source, static_cast<int>((source + reach) % static_cast<int>(kNodes)),
                         0.5 + static_cast<double>(hash % 100) / 200});
    }
    const auto bits = [](const std::vector<LayoutPoint>& points) {
        std::vector<unsigned char> bytes(points.size() * sizeof(LayoutPoint));
        std::memcpy(bytes.data(), points.data(), bytes.size());
        return bytes;
    };
    const auto once = bits(ForceLayout(kNodes, edges));
    EXPECT_EQ(bits(ForceLayout(kNodes, edges)), once);
    for (const unsigned threads : {1u, 4u}) {
        const TForcedRanges forced(threads);
        EXPECT_EQ(bits(ForceLayout(kNodes, edges)), once) << threads << " threads";
    }
}

TEST(ForceLayout, LeavesNodesWithoutAnEdgeThatCountsAtTheOrigin) {
    // Node 2 has only a loop, nodes 3 and 4 only an edge of no weight, node 5 nothing.
    const std::vector<LayoutEdge> edges = {{0, 1, 1}, {2, 2, 1}, {3, 4, 0}, {4, 3, -1}};
    const std::vector<LayoutPoint> points = ForceLayout(6, edges);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_GT(Distance(points[0], points[1]), 0.1);
    EXPECT_TRUE(std::isfinite(points[0].X + points[0].Y + points[1].X + points[1].Y));
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(points[i].X, 0) << i;
        EXPECT_EQ(points[i].Y, 0) << i;
    }
    EXPECT_TRUE(ForceLayout(0, {}).empty());
}

}  // namespace
}  // namespace orbitrelle
