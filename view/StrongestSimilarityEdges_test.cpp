/*
 * Checks on one small graph which edges are taken out at various limits, and that putting them
 * back restores the list. Edges are told apart by label and order alone.
 */
#include "view/StrongestSimilarityEdges.h"

#include <gtest/gtest.h>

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
    // Six of the eight are similarity edges, so a limit of 6 or more takes nothing out. "0,9" and
    // "0.90" weigh the same, and with a limit of 1 the earlier one stays.
    const struct {
        const char* Label;
        EdgeKind Kind;
    } edges[] = {{"0.5", AmongUsers},  {"0,9", AmongItems}, {"", UserItem},
                 {"0.7", AmongUsers},  {"x", AmongUsers},   {"", Joining},
                 {"0.90", AmongUsers}, {"0.6", AmongItems}};
    for (const auto& e : edges) graph.AddEdge(0, 0, e.Label, e.Kind);
    const std::vector<std::string> all = LabelsOf(graph);

    static const struct {
        std::size_t Most;
        std::vector<std::string> Kept;  // in their order
    } cases[] = {
        // Of equal similarities the earlier; a similarity edge without a number is the weakest;
        // edges of other kinds always stay.
        {1, {"0,9", "", ""}},
        {3, {"0,9", "", "0.7", "", "0.90"}},
        {0, {"", ""}},
        {5, {"0.5", "0,9", "", "0.7", "", "0.90", "0.6"}},
        {6, all},
        {100, all},
    };
    // All cases share one graph, so each depends on PutBack having restored it in the round
    // before.
    for (const auto& c : cases) {
        TLeftOutEdges leftOut = TakeOutWeakestSimilarityEdges(graph, c.Most);
        EXPECT_EQ(LabelsOf(graph), c.Kept) << c.Most;
        EXPECT_EQ(graph.LeftOutEdges, all.size() - c.Kept.size()) << c.Most;
        PutBack(graph, std::move(leftOut));
        EXPECT_EQ(LabelsOf(graph), all) << c.Most;
        EXPECT_EQ(graph.LeftOutEdges, 0u);
    }
}

}  // namespace
}  // namespace orbitrelle
