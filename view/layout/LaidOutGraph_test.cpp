/*
 * Checks that a graph is drawn the same whether its weaker similarity edges are left unread or
 * read and then set aside. For several limits the whole sequence runs both ways over one sample
 * document, through a reader and a step runner that record their calls. Edges and drawings are
 * flattened into tuples, so that whole results compare in one expression.
 */
#include "view/layout/LaidOutGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using TEdgeText = std::tuple<std::uint32_t, std::uint32_t, std::string>;

std::vector<TEdgeText> EdgesOf(const ViewGraph& graph) {
    std::vector<TEdgeText> edges;
    for (const ViewEdge& edge : graph.Edges)
        edges.emplace_back(edge.Source, edge.Target, graph.LabelOf(edge));
    return edges;
}

// Places are kept as exact doubles, so the comparison asks for equal drawings, not near ones. A
// layout with fewer boxes than nodes throws at at().
std::vector<std::tuple<int, double, double>> DrawingOf(const LaidOutGraph& laid) {
    std::vector<std::tuple<int, double, double>> nodes;
    for (std::size_t k = 0; k < laid.Graph.Nodes.size(); ++k) {
        const NodeBox& box = laid.Placement.Boxes.at(k);
        nodes.emplace_back(laid.Graph.Nodes[k].Community, box.X, box.Y);
    }
    return nodes;
}

// Whether GraphML is wanted or not, the drawing is the same: setting the weaker edges aside after
// reading every one draws what reading only the strongest draws, and putting them back gives the
// document's edges.
TEST(LaidOutGraph, SettingAsideDrawsWhatLeavingOutDraws) {
    const std::string sample = ORBITRELLE_VIEW_FIXTURES "/sample.xml";
    const ViewGraph whole = ReadGraphXmlFile(sample);
    for (const std::size_t most :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, kEverySimilarityEdge}) {
        std::vector<std::size_t> asked;
        std::vector<ViewStep> steps;
        const auto read = [&](std::size_t readMost) {
            asked.push_back(readMost);
            return ReadGraphXmlFile(sample, readMost);
        };
        const auto runStep = [&](ViewStep step, const LaidOutGraph& laid,
                                 const std::function<void()>& work) {
            // Grouping has no count of its own here, so for it the check below compares the
            // document's node count with itself.
            steps.push_back(step);
            work();
            // What the step made is there for the caller to report.
            const std::size_t made = step == ViewStep::Reading     ? laid.Graph.Nodes.size()
                                     : step == ViewStep::LayingOut ? laid.Placement.Boxes.size()
                                                                   : whole.Nodes.size();
            EXPECT_EQ(made, whole.Nodes.size()) << DescriptionOf(step);
        };
        const LaidOutGraph leftOut = ReadGroupAndLayOut(read, most, false, runStep);
        LaidOutGraph setAside = ReadGroupAndLayOut(read, most, true, runStep);

        // The reader is called once a run: for a limit of 3, first with 3, then with
        // kEverySimilarityEdge.
        EXPECT_EQ(asked, (std::vector{most, kEverySimilarityEdge})) << most;
        using enum ViewStep;
        EXPECT_EQ(steps, (std::vector{Reading, Grouping, LayingOut, Reading, Grouping, LayingOut}));
        EXPECT_TRUE(leftOut.SetAside.Edges.empty());
        EXPECT_EQ(EdgesOf(setAside.Graph), EdgesOf(leftOut.Graph)) << most;
        EXPECT_EQ(setAside.Graph.LeftOutEdges, leftOut.Graph.LeftOutEdges) << most;
        EXPECT_EQ(DrawingOf(setAside), DrawingOf(leftOut)) << most;
        // PutBack changes the graph and takes the edges moved into it, so the comparisons with
        // leftOut come before it.
        PutBack(setAside.Graph, std::move(setAside.SetAside));
        EXPECT_EQ(EdgesOf(setAside.Graph), EdgesOf(whole)) << most;
    }
}

}  // namespace
}  // namespace orbitrelle
