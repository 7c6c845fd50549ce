/*
 * Checks the removal and the restoration on one small graph for several limits. The graph is built
 * once and shared by the cases, so each case starts from what the previous PutBack left behind.
 * Kept edges are recognised by their label texts, and the per-node counts are compared in full.
 */
#include "view/reading/StrongestSimilarityEdges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orbitrelle {
namespace {

std::vector<std::string> LabelsOf(const ViewGraph& graph) {
    std::vector<std::string> labels;
    for (const ViewEdge& edge : graph.Edges) labels.push_back(graph.LabelOf(edge));
    return labels;
}

TEST(StrongestSimilarityEdges, TakesOutTheWeakestAndPutsThemBackInTheirPlaces) {
    using enum EdgeKind;
    ViewGraph graph;
    // Users 0 to 2, items 3 and 4; user 2 has a loop.
    graph.Nodes.resize(5);
    // Six of these eight edges are similarity edges, so limits of 6 and more remove nothing. "0,9"
    // and "0.90" differ as texts but tie in weight, which makes the tie-break visible.
    const struct {
        const char* Label;
        EdgeKind Kind;
        std::uint32_t Source;
        std::uint32_t Target;
    } edges[] = {{"0.5", AmongUsers, 0, 1},  {"0,9", AmongItems, 3, 4}, {"", UserItem, 0, 3},
                 {"0.7", AmongUsers, 1, 2},  {"x", AmongUsers, 2, 2},   {"", Joining, 0, 2},
                 {"0.90", AmongUsers, 0, 2}, {"0.6", AmongItems, 4, 3}};
    for (const auto& e : edges) graph.AddEdge(e.Source, e.Target, e.Label, e.Kind);
    // Taken before the first removal, as the reference for order and completeness.
    const std::vector<std::string> all = LabelsOf(graph);

    static const struct {
        std::size_t Most;
        std::vector<std::string> Kept;  // in their order
        std::vector<std::uint32_t> LeftOutAtNodes;
    } cases[] = {
        // Of equal similarities the earlier; a similarity edge without a number is the weakest;
        // edges of other kinds always stay.
        {1, {"0,9", "", ""}, {2, 2, 4, 1, 1}},
        {3, {"0,9", "", "0.7", "", "0.90"}, {1, 1, 2, 1, 1}},
        {0, {"", ""}, {2, 2, 4, 2, 2}},
        {5, {"0.5", "0,9", "", "0.7", "", "0.90", "0.6"}, {0, 0, 2, 0, 0}},
        {6, all, {}},
        {100, all, {}},
    };
    // With a limit of 3, the edges labelled 0.5, x and 0.6 go: their ends are 0-1, 2-2 and 4-3,
    // giving counts 1, 1, 2, 1, 1.
    for (const auto& c : cases) {
        TLeftOutEdges leftOut = TakeOutWeakestSimilarityEdges(graph, c.Most);
        EXPECT_EQ(LabelsOf(graph), c.Kept) << c.Most;
        EXPECT_EQ(graph.LeftOutEdges, all.size() - c.Kept.size()) << c.Most;
        EXPECT_EQ(graph.LeftOutAtNodes, c.LeftOutAtNodes) << c.Most;
        PutBack(graph, std::move(leftOut));
        EXPECT_EQ(LabelsOf(graph), all) << c.Most;
        EXPECT_EQ(graph.LeftOutEdges, 0u);
        EXPECT_TRUE(graph.LeftOutAtNodes.empty());
    }
}

}  // namespace
}  // namespace orbitrelle
