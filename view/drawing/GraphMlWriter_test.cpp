/*
 * Builds small graphs in memory, writes them as GraphML and compares the text with literal
 * strings. GraphMlOf joins the pieces that the writer hands over, and the tests search that one
 * string. One test pins the key declarations and then the whole text from the graph element to the
 * end; the other two vary the edges and look for single data elements. The tests share no state.
 */
#include "view/drawing/GraphMlWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Copies each piece as it comes, in order, so the checks hold wherever the writer cuts its text
// and no view is kept beyond its callback.
std::string GraphMlOf(const ViewGraph& graph, const GraphPlacement& placement) {
    std::string out;
    WriteGraphMl(graph, placement, [&](std::string_view piece) { out += piece; });
    return out;
}

TEST(GraphMlWriter, WritesNodesAndEdgesWithTheirDataEscaped) {
    ViewGraph graph;
    // The id carries a less-than sign and the first label an ampersand and quotes, so that
    // escaping shows both in the graph's data and in a node's.
    graph.Id = "a<b";
    graph.Nodes = {{.Name = "row_0",
                    .Label = "Tom & \"J\"",
                    .LineColour = "#000000",
                    .FillColour = "#ffdddd",
                    .Image = "row_image.png",
                    .Kind = NodeKind::User,
                    .Community = 2,
                    .RatingCommunity = 1},
                   {.Name = "column_0", .Label = "", .Kind = NodeKind::Item}};
    // The user-item kind and look are the commonest: they are the defaults, and only the others
    // write theirs.
    graph.AddEdge(0, 1, "", EdgeKind::UserItem, {.LineStyle = "line", .Colour = "#bbbbbb"});
    // The same edge twice: both must come out, as parallel edges are not merged. Two of the four
    // edges are user-item in #bbbbbb and three have the style line, so these become the defaults
    // and both edges shrink to a bare tag.
    graph.AddEdge(0, 1, "", EdgeKind::UserItem, {.LineStyle = "line", .Colour = "#bbbbbb"});
    // Differs from every edge default at once: the weight is 0 in spite of the label 0,25, and the
    // missing colour and style must be written as empty data, or a reader would fill in #bbbbbb
    // and line.
    graph.AddEdge(1, 0, "0,25", EdgeKind::Joining, {.LineWidth = 0});
    graph.AddEdge(0, 0, "0.5", EdgeKind::AmongUsers,
                  {.LineStyle = "line", .Colour = "#ff0000", .LineWidth = 1});

    const GraphPlacement placement = {
        .Width = 100,
        .Height = 50,
        .Boxes = {{.X = 10.5, .Y = 20, .Width = 8, .Height = 8}, {.X = 80, .Y = 30.25}}};

    const std::string out = GraphMlOf(graph, placement);
    EXPECT_THAT(out, HasSubstr("<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\""));
    EXPECT_THAT(out, HasSubstr("  <key id=\"g\" for=\"node\" attr.name=\"group\" "
                               "attr.type=\"int\"><default>-1</default></key>\n"
                               "  <key id=\"rg\" for=\"node\" attr.name=\"rating_group\" "
                               "attr.type=\"int\"><default>-1</default></key>\n"));
    EXPECT_THAT(out, HasSubstr("  <key id=\"w\" for=\"edge\" attr.name=\"weight\" "
                               "attr.type=\"double\"><default>1</default></key>\n"));
    // Ties go to the first value: users before items, no fill colour before one.
    EXPECT_THAT(out, HasSubstr("  <key id=\"nk\" for=\"node\" attr.name=\"kind\" "
                               "attr.type=\"string\"><default>user</default></key>\n"
                               "  <key id=\"fill\" for=\"node\" attr.name=\"fill_colour\" "
                               "attr.type=\"string\"/>\n"));
    EXPECT_THAT(out, HasSubstr("  <key id=\"k\" for=\"edge\" attr.name=\"kind\" "
                               "attr.type=\"string\"><default>user-item</default></key>\n"
                               "  <key id=\"c\" for=\"edge\" attr.name=\"colour\" "
                               "attr.type=\"string\"><default>#bbbbbb</default></key>\n"
                               "  <key id=\"lw\" for=\"edge\" attr.name=\"line_width\" "
                               "attr.type=\"double\"><default>1</default></key>\n"
                               "  <key id=\"ls\" for=\"edge\" attr.name=\"line_style\" "
                               "attr.type=\"string\"><default>line</default></key>\n"));
    const std::size_t graphAt = out.find("  <graph ");
    ASSERT_NE(graphAt, std::string::npos);
    // Comparing all the rest of the text also catches data that should have been left out. The
    // user row_0 has no nk, as user is the default; column_0 writes its empty label and both
    // groups of -1 all the same, but not its empty colours and image.
    EXPECT_EQ(out.substr(graphAt),
              "  <graph id=\"G\" edgedefault=\"undirected\">\n"
              "    <data key=\"name\">a&lt;b</data>\n"
              "<node id=\"row_0\"><data key=\"nl\">Tom &amp; &quot;J&quot;</data>"
              "<data key=\"x\">10.5</data><data key=\"y\">20</data><data key=\"g\">2</data>"
              "<data key=\"rg\">1</data><data key=\"fill\">#ffdddd</data>"
              "<data key=\"line\">#000000</data><data key=\"image\">row_image.png</data></node>\n"
              "<node id=\"column_0\"><data key=\"nl\"></data><data key=\"nk\">item</data>"
              "<data key=\"x\">80</data><data key=\"y\">30.25</data><data key=\"g\">-1</data>"
              "<data key=\"rg\">-1</data></node>\n"
              "<edge source=\"row_0\" target=\"column_0\"/>\n"
              "<edge source=\"row_0\" target=\"column_0\"/>\n"
              "<edge source=\"column_0\" target=\"row_0\"><data key=\"k\">joining</data>"
              "<data key=\"l\">0,25</data><data key=\"w\">0</data><data key=\"c\"></data>"
              "<data key=\"lw\">0</data><data key=\"ls\"></data></edge>\n"
              "<edge source=\"row_0\" target=\"row_0\"><data key=\"k\">among-users</data>"
              "<data key=\"l\">0.5</data><data key=\"w\">0.5</data><data key=\"c\">#ff0000</data>"
              "</edge>\n"
              "  </graph>\n</graphml>\n");
}

// Every edge has a weight: a label's number, 0 for a joining edge whatever its label, else the
// key's default of 1, which an edge with a number of 1 writes all the same.
TEST(GraphMlWriter, WeighsEveryEdge) {
    // A comma reads as a decimal point, so 0,5 gives 0.5, and trailing zeros go, so 0.90 gives
    // 0.9. Text after the number, as in 0.5x, voids it; nan and inf, which common number parsers
    // accept, count as no number.
    static const struct {
        const char* Label;
        EdgeKind Kind;
        const char* Weight;  // nullptr: the default
    } cases[] = {{"0.90", EdgeKind::AmongUsers, "0.9"},  {"-1.00", EdgeKind::AmongItems, "-1"},
                 {"0,5", EdgeKind::Other, "0.5"},        {"1", EdgeKind::UserItem, "1"},
                 {"4.5", EdgeKind::UserItem, "4.5"},     {"", EdgeKind::UserItem, nullptr},
                 {"high", EdgeKind::Other, nullptr},     {"0.5x", EdgeKind::Other, nullptr},
                 {"nan", EdgeKind::AmongUsers, nullptr}, {"inf", EdgeKind::AmongUsers, nullptr},
                 {"", EdgeKind::Joining, "0"},           {"0.7", EdgeKind::Joining, "0"}};
    for (const auto& c : cases) {
        ViewGraph graph;
        graph.Nodes = {{.Name = "a"}};
        graph.AddEdge(0, 0, c.Label, c.Kind);
        const std::string out = GraphMlOf(graph, {.Boxes = {{}}});
        if (c.Weight != nullptr) {
            // The closing angle bracket ends the match at the last digit: without it a weight
            // written as 0.90 would pass for 0.9.
            EXPECT_THAT(out, HasSubstr(std::string("<data key=\"w\">") + c.Weight + "<"))
                << c.Label;
        } else {
            EXPECT_THAT(out, Not(HasSubstr("<data key=\"w\">"))) << c.Label;
        }
    }
}

// A reader drops the joining edges by their kind in one line, defaults or not: they never leave
// it to the default, even where most edges join.
TEST(GraphMlWriter, MarksEveryJoiningEdge) {
    ViewGraph graph;
    graph.Nodes = {{.Name = "a", .Kind = NodeKind::User}, {.Name = "b", .Kind = NodeKind::User}};
    // Three of the four edges join, so by count alone joining would be the commonest kind and
    // hence the default.
    for (int e = 0; e < 3; ++e) graph.AddEdge(0, 1, "", EdgeKind::Joining, {.LineWidth = 0});
    graph.AddEdge(0, 1, "0.5", EdgeKind::AmongUsers);
    const std::string out = GraphMlOf(graph, {.Boxes = {{}, {}}});
    EXPECT_THAT(out, Not(HasSubstr("<default>joining</default>")));
    std::size_t marked = 0;
    for (std::size_t at = out.find("<data key=\"k\">joining</data>"); at != std::string::npos;
         at = out.find("<data key=\"k\">joining</data>", at + 1)) {
        ++marked;
    }
    EXPECT_EQ(marked, 3u);
}

}  // namespace
}  // namespace orbitrelle
