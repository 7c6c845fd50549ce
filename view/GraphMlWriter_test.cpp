/*
 * Checks the GraphML text by joining the pieces that the writer hands out and comparing the
 * result. One test compares a small graph, from its graph element to the end, character by
 * character; the other runs a table of labels and looks only for the weight each should give.
 */
#include "view/GraphMlWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The first node has every optional value and the second none, so the expected text shows both
// which elements are left out and the order of those written. An empty label still gives an empty
// element.
TEST(GraphMlWriter, WritesNodesAndEdgesWithTheirDataEscaped) {
    ViewGraph graph;
    graph.Id = "a<b";
    graph.Nodes = {{.Name = "row_0",
                    .Label = "Tom & \"J\"",
                    .LineColour = "#000000",
                    .FillColour = "#ffdddd",
                    .Image = "row_image.png",
                    .Kind = NodeKind::User,
                    .Community = 2},
                   {.Name = "column_0", .Label = "", .Kind = NodeKind::Item}};
    // No width is given here, and the expected text has the default of 1.
    graph.AddEdge(0, 1, "", EdgeKind::UserItem, {.LineStyle = "line", .Colour = "#bbbbbb"});
    // The comma in the label stays in edge_label but becomes a point in the weight, 0.25. The
    // width of 0 must be written, not taken for missing.
    graph.AddEdge(1, 0, "0,25", EdgeKind::Joining, {.LineWidth = 0});

    // The second box has no size: the writer uses only the centre.
    const GraphPlacement placement = {
        .Width = 100,
        .Height = 50,
        .Boxes = {{.X = 10.5, .Y = 20, .Width = 8, .Height = 8}, {.X = 80, .Y = 30.25}}};

    std::string out;
    WriteGraphMl(graph, placement, [&](std::string_view piece) { out += piece; });
    EXPECT_THAT(out, HasSubstr("<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\""));
    EXPECT_THAT(out, HasSubstr("<key id=\"weight\" for=\"edge\" attr.name=\"weight\" "
                               "attr.type=\"double\"/>\n"));
    const std::size_t graphAt = out.find("  <graph ");
    // Stops here when the graph element is missing, since substr would throw on npos.
    ASSERT_NE(graphAt, std::string::npos);
    EXPECT_EQ(
        out.substr(graphAt),
        "  <graph id=\"G\" edgedefault=\"undirected\">\n"
        "    <data key=\"name\">a&lt;b</data>\n"
        "    <node id=\"row_0\"><data key=\"label\">Tom &amp; &quot;J&quot;</data>"
        "<data key=\"kind\">user</data><data key=\"x\">10.5</data>"
        "<data key=\"y\">20</data><data key=\"group\">2</data><data key=\"fill\">#ffdddd</data>"
        "<data key=\"line\">#000000</data><data key=\"image\">row_image.png</data></node>\n"
        "    <node id=\"column_0\"><data key=\"label\"></data><data key=\"kind\">item</data>"
        "<data key=\"x\">80</data><data key=\"y\">30.25</data></node>\n"
        "    <edge id=\"e0\" source=\"row_0\" target=\"column_0\">"
        "<data key=\"edge_kind\">user-item</data><data key=\"colour\">#bbbbbb</data>"
        "<data key=\"width\">1</data><data key=\"style\">line</data></edge>\n"
        "    <edge id=\"e1\" source=\"column_0\" target=\"row_0\">"
        "<data key=\"edge_kind\">joining</data><data key=\"edge_label\">0,25</data>"
        "<data key=\"weight\">0.25</data><data key=\"width\">0</data></edge>\n"
        "  </graph>\n</graphml>\n");
}

// A label counts as a number only when the whole of it is one: 0.5x gives no weight, nor do nan
// and inf, which a plain number parser might accept.
TEST(GraphMlWriter, GivesWeightsOnlyToNumericLabels) {
    static const struct {
        const char* Label;
        const char* Weight;  // nullptr: none
    } cases[] = {{"0.90", "0.9"},   {"-1.00", "-1"},   {"0,5", "0.5"},   {"", nullptr},
                 {"high", nullptr}, {"0.5x", nullptr}, {"nan", nullptr}, {"inf", nullptr}};
    for (const auto& c : cases) {
        ViewGraph graph;
        graph.Nodes = {{.Name = "a"}};
        // An edge from the only node to itself is enough, and one default box serves that node.
        graph.AddEdge(0, 0, c.Label, EdgeKind::Other);
        std::string out;
        WriteGraphMl(graph, {.Boxes = {{}}}, [&](std::string_view piece) { out += piece; });
        if (c.Weight != nullptr) {
            // The closing < ends the number, so that 0.95 would not pass for 0.9.
            EXPECT_THAT(out, HasSubstr(std::string("<data key=\"weight\">") + c.Weight + "<"))
                << c.Label;
        } else {
            EXPECT_THAT(out, Not(HasSubstr("<data key=\"weight\">"))) << c.Label;
        }
    }
}

}  // namespace
}  // namespace orbitrelle
