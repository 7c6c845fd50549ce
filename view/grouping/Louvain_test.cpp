#include "view/grouping/Louvain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace orbitrelle {
namespace {

WeightedEdges Of(const std::vector<WeightedEdge>& edges) {
    return [&edges](const auto& take) {
        for (const WeightedEdge& edge : edges) take(edge);
    };
}

// Cliques of the given sizes, numbered one after another, each clique's last node linked to the
// next clique's first by an edge of the given weight.
std::vector<WeightedEdge> Cliques(const std::vector<std::uint32_t>& sizes, double bridge) {
    std::vector<WeightedEdge> edges;
    std::uint32_t first = 0;
    for (const std::uint32_t size : sizes) {
        for (std::uint32_t a = first; a < first + size; ++a) {
            for (std::uint32_t b = a + 1; b < first + size; ++b) edges.push_back({a, b, 1});
        }
        if (first > 0) edges.push_back({first - 1, first, bridge});
        first += size;
    }
    return edges;
}

TEST(Louvain, FindsCliquesJoinedByAnEdge) {
    static const struct {
        std::vector<std::uint32_t> Sizes;
        double Bridge;
    } cases[] = {{{5, 5}, 1}, {{4, 7}, 0.5}, {{3, 3, 3, 3, 3, 3}, 1}, {{6, 2, 6}, 0.1}};
    for (const auto& c : cases) {
        std::uint32_t nodes = 0;
        for (const std::uint32_t size : c.Sizes) nodes += size;
        const std::vector<WeightedEdge> edges = Cliques(c.Sizes, c.Bridge);
        const std::vector<std::uint32_t> groups = LouvainGroups(nodes, Of(edges));
        ASSERT_EQ(groups.size(), nodes);
        std::uint32_t first = 0;
        for (std::size_t k = 0; k < c.Sizes.size(); ++k) {
            for (std::uint32_t a = first; a < first + c.Sizes[k]; ++a) {
                EXPECT_EQ(groups[a], groups[first]) << "clique " << k << " node " << a;
                if (k > 0) {
                    EXPECT_NE(groups[a], groups[first - 1]) << "clique " << k;
                }
            }
            first += c.Sizes[k];
        }
        EXPECT_GT(Modularity(nodes, edges, groups), 0.3);
    }
}

TEST(Louvain, TakesSelfLoopsNodesWithoutEdgesAndNoEdgesAtAll) {
    // Node 4 has no edge: a group of its own. A self-loop only adds to its node's degree.
    const std::vector<WeightedEdge> edges = {{0, 1, 1}, {1, 0, 1}, {2, 3, 1}, {3, 3, 5}};
    const std::vector<std::uint32_t> groups = LouvainGroups(5, Of(edges));
    EXPECT_EQ(groups[0], groups[1]);
    EXPECT_EQ(groups[2], groups[3]);
    EXPECT_NE(groups[0], groups[2]);
    EXPECT_NE(groups[4], groups[0]);
    EXPECT_NE(groups[4], groups[2]);
    EXPECT_EQ(LouvainGroups(3, Of({})), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(Modularity(3, {}, {0, 1, 2}), 0);
}

TEST(Louvain, GivesTheSameGroupsInEveryRunAndRaisesTheModularity) {
    // Many loose groups of 30, where the order of the moves matters.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::uint32_t> node(0, 2999);
    std::uniform_real_distribution<double> weight(0.01, 1);
    std::vector<WeightedEdge> edges;
    for (int e = 0; e < 30000; ++e) {
        const std::uint32_t a = node(random);
        const std::uint32_t b = random() % 5 == 0 ? node(random) : a / 30 * 30 + node(random) % 30;
        edges.push_back({a, b, weight(random)});
    }
    const std::vector<std::uint32_t> groups = LouvainGroups(3000, Of(edges));
    EXPECT_EQ(LouvainGroups(3000, Of(edges)), groups);
    // The planted groups score about 0.78; Louvain finds at least about as much.
    std::vector<std::uint32_t> planted(3000);
    for (std::uint32_t a = 0; a < 3000; ++a) planted[a] = a / 30;
    EXPECT_GT(Modularity(3000, edges, groups), Modularity(3000, edges, planted) - 0.01);
}

}  // namespace
}  // namespace orbitrelle
