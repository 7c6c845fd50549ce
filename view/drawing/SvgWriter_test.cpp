#include "view/drawing/SvgWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "view/drawing/PictureGraph.h"
#include "view/drawing/SvgEdgesOfKind.h"

namespace orbitrelle {
namespace {

TEST(SvgWriter, DrawsUsersAsCirclesItemsAsSquaresAndEveryEdgeButTheJoiningOnesWithEscapedText) {
    ViewGraph graph;
    graph.Id = "g";
    graph.Nodes = {{.Name = "row_0",
                    .Label = "Tom & \"J\" <TJ>",
                    .FillColour = "#ffdddd",
                    .Kind = NodeKind::User},
                   {.Name = "column_1", .Label = "Bo", .Kind = NodeKind::Item}};
    graph.AddEdge(0, 1, "0.90", EdgeKind::UserItem, {.LineStyle = "line", .Colour = "#ff0000"});
    graph.AddEdge(1, 0, "", EdgeKind::Joining,
                  {.LineStyle = "dotted", .Colour = "white", .LineWidth = 0});
    graph.AddEdge(1, 0, "", EdgeKind::Other,
                  {.LineStyle = "dotted", .Colour = "#00ff00", .LineWidth = 2.5});
    const GraphPlacement placement = {
        .Width = 300, .Height = 150, .Boxes = {{.X = 30, .Y = 60}, {.X = 240, .Y = 90}}};

    std::string out;
    AppendSvg(out, graph, placement);
    const auto has = [&](const std::string& piece) {
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    };
    has("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orbitrelle-graph\" width=\"682\" "
        "height=\"338\" viewBox=\"0 0 682 338\" ");
    // Two edges, each kind in a group of its own that gives their look; the joining edge is not
    // drawn.
    EXPECT_EQ(SvgEdgesOfKind(out, "joining"), 0u);
    EXPECT_EQ(SvgEdgesOfKind(out, "user-item") + SvgEdgesOfKind(out, "other"), 2u);
    // Edges untitled, in whole pixels; each node in the group of its fill.
    has("<g class=\"user-item\" stroke-opacity=\"0.3\" stroke=\"#8f959e\">\n"
        "<path data-edges=\"1\" d=\"M56 96l280 40\"/>\n</g>\n");
    has("<g class=\"other\" stroke-opacity=\"0.8\" stroke=\"#00ff00\" stroke-width=\"2.5\" "
        "stroke-dasharray=\"1 3\">\n<path data-edges=\"1\" d=\"M336 136l-280-40\"/>\n</g>\n");
    has("<g class=\"user\">\n<g fill=\"#ffdddd\">\n<circle cx=\"56\" cy=\"96\" r=\"13.2\" "
        "id=\"node-0\"><title>Tom &amp; &quot;J&quot; &lt;TJ&gt;</title></circle>\n</g>\n</g>\n");
    has("<g class=\"item\">\n<g fill=\"#ffffff\">\n<rect ");
    has(" id=\"node-1\"><title>Bo</title></rect>\n");
    // The first title after the edges is the first node's.
    EXPECT_EQ(out.find("<title>", out.find("<g class=\"edges\"")),
              out.find("<title>", out.find(" id=\"node-0\">")));
    has(">Tom &amp; &quot;J&quot; &lt;TJ&gt;</text>");
    has("<text data-node=\"1\"");
    has("<g class=\"legend\"");
}

// The legend says how many user-item edges the picture leaves out, as a plain row under the
// edges drawn; a picture that draws them all says nothing of it.
TEST(SvgWriter, TheLegendSaysHowManyUserItemEdgesThePictureLeavesOut) {
    const struct {
        std::size_t Edges;
        bool Asked;
        bool Drawn;
    } cases[] = {{kAllUserItemEdgesUpTo, false, true},
                 {kAllUserItemEdgesUpTo + 1, false, false},
                 {kAllUserItemEdgesUpTo + 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edges);
        ViewGraph graph;
        graph.Nodes = {{.Name = "row_0", .Kind = NodeKind::User},
                       {.Name = "column_0", .Kind = NodeKind::Item}};
        for (std::size_t e = 0; e < c.Edges; ++e) graph.AddEdge(0, 1, "4", EdgeKind::UserItem);
        const GraphPlacement placement = {.Width = 100, .Height = 100, .Boxes = {{}, {.X = 90}}};
        std::string out;
        AppendSvg(out, PictureOf(graph, c.Asked), placement);

        EXPECT_EQ(SvgEdgesOfKind(out, "user-item"), c.Drawn ? c.Edges : 0);
        const std::string note = ">user-item edges: 20,001</text>";
        const std::size_t at = out.find(note);
        EXPECT_EQ(at != std::string::npos, !c.Drawn);
        if (at == std::string::npos) continue;
        const std::size_t row = out.rfind("<text", at);
        EXPECT_GT(row, out.find("<g class=\"legend\""));
        EXPECT_GT(row, out.find(">Left out</text>"));
        EXPECT_EQ(out.substr(row, at - row).find("bold"), std::string::npos);  // not a heading
    }
}

// The legend says how many weaker similarity edges were left out of the graph, as a plain row
// under the heading of what is left out, below the edges drawn, and above the user-item edges
// the picture leaves out.
TEST(SvgWriter, TheLegendSaysHowManyWeakerSimilarityEdgesWereLeftOut) {
    const struct {
        std::size_t LeftOut;
        std::size_t UserItem;
        const char* Row;  // none when empty
    } cases[] = {{0, 1, ""},
                 {1, 1, ">weaker similarity edges: 1</text>"},
                 {1234567, 1, ">weaker similarity edges: 1,234,567</text>"},
                 {12, kAllUserItemEdgesUpTo + 1, ">weaker similarity edges: 12</text>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LeftOut);
        ViewGraph graph;
        graph.Nodes = {{.Name = "row_0", .Kind = NodeKind::User},
                       {.Name = "row_1", .Kind = NodeKind::User},
                       {.Name = "column_0", .Kind = NodeKind::Item}};
        graph.AddEdge(0, 1, "0.9", EdgeKind::AmongUsers);
        for (std::size_t e = 0; e < c.UserItem; ++e) graph.AddEdge(0, 2, "4", EdgeKind::UserItem);
        graph.LeftOutEdges = c.LeftOut;
        const GraphPlacement placement = {
            .Width = 100, .Height = 100, .Boxes = {{}, {.X = 90}, {.Y = 90}}};
        std::string out;
        AppendSvg(out, PictureOf(graph, false), placement);

        const std::size_t at = out.find(c.Row[0] != '\0' ? c.Row : ">weaker similarity edges");
        EXPECT_EQ(at != std::string::npos, c.Row[0] != '\0') << out.substr(out.find("Edges drawn"));
        if (at == std::string::npos) continue;
        const std::size_t row = out.rfind("<text", at);
        EXPECT_GT(row, out.find(">Edges drawn</text>"));
        EXPECT_GT(row, out.find(">similar users: 1</text>"));
        EXPECT_GT(row, out.find(">Left out</text>"));
        EXPECT_EQ(out.substr(row, at - row).find("bold"), std::string::npos);  // not a heading
        if (c.UserItem > kAllUserItemEdgesUpTo) {
            EXPECT_LT(at, out.find(">user-item edges: 20,001</text>"));
        }
    }
}

// A kind's group gives the look most of its edges have; the edges of another look lie in paths
// that carry the attributes in which it differs, a solid one among dashed ones "none". The edges
// of one look go end to end where they meet, each after a trail's first by one relative move.
TEST(SvgWriter, EdgesOfALookUnlikeMostOfItsKindCarryTheirOwnLook) {
    ViewGraph graph;
    graph.Nodes = {{.Name = "row_0"}, {.Name = "row_1"}, {.Name = "row_2"}, {.Name = "row_3"}};
    const EdgeLook dashed{.LineStyle = "dashed", .Colour = "#0000ff", .LineWidth = 2};
    graph.AddEdge(0, 1, "", EdgeKind::Other, dashed);
    graph.AddEdge(1, 2, "", EdgeKind::Other, {.LineStyle = "line", .Colour = "#123456"});
    graph.AddEdge(2, 0, "", EdgeKind::Other, dashed);
    graph.AddEdge(3, 2, "", EdgeKind::Other, dashed);
    const GraphPlacement placement = {
        .Width = 100,
        .Height = 100,
        .Boxes = {{}, {.X = 50}, {.X = 50, .Y = 50}, {.X = 0, .Y = 50}}};
    std::string out;
    AppendSvg(out, graph, placement);

    const std::size_t group = out.find(
        "<g class=\"other\" stroke-opacity=\"0.8\" stroke=\"#0000ff\" stroke-width=\"2\" "
        "stroke-dasharray=\"5 3\">\n");
    ASSERT_NE(group, std::string::npos) << out;
    // 0 to 1; then from 2 to 0, on with nothing at 0; then from 3 to 2.
    EXPECT_NE(out.find("<path data-edges=\"3\" d=\"M16 16l67 0m0 67l-67-67m0 67l67 0\"/>\n", group),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<path stroke=\"#123456\" stroke-width=\"1\" stroke-dasharray=\"none\" "
                       "data-edges=\"1\" d=\"M83 16l0 67\"/>\n",
                       group),
              std::string::npos);
    EXPECT_EQ(SvgEdgesOfKind(out, "other"), 4u);
}

// An edge on a trail costs one move of two whole numbers, and no title: the picture of a million
// edges stays one a browser opens.
TEST(SvgWriter, EachEdgeAddsABoundedNumberOfBytes) {
    ViewGraph graph;
    GraphPlacement placement = {.Width = 1000, .Height = 1000, .Boxes = {}};
    for (int i = 0; i < 100; ++i) {
        graph.Nodes.push_back({.Name = "row_" + std::to_string(i), .Label = "U"});
        placement.Boxes.push_back({.X = 10.0 * i, .Y = 1000 - 9.7 * i});
    }
    const auto sizeWith = [&](std::size_t edges) {
        ViewGraph many = graph;
        for (std::size_t e = 0; e < edges; ++e) {
            many.AddEdge(e % 100, (e * 37 + 11) % 100, "0.5", EdgeKind::AmongUsers);
        }
        std::string out;
        AppendSvg(out, many, placement);
        return out.size();
    };
    // Two numbers of a sign and at most 4 digits and a space, and now and then a trail's start.
    const std::size_t most = 2 * 5 + 1 + 4;
    const std::size_t base = sizeWith(1000);
    EXPECT_LE(sizeWith(2000) - base, 1000 * most);
    EXPECT_GT(sizeWith(2000) - base, 1000 * 4);
}

// Every width a document may give is written as digits, one decimal at most, that read back as
// the width to a tenth: the largest doubles have hundreds of digits.
TEST(SvgWriter, WritesEveryWidthAsItsDigits) {
    for (const double width :
         {0.0, 0.04, 0.06, 2.25, 1e29, 1e30, 1e100, 1e308, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(width);
        ViewGraph graph;
        graph.Nodes = {{.Name = "row_0"}, {.Name = "row_1"}};
        graph.AddEdge(0, 1, "", EdgeKind::Other, {.LineWidth = width});
        const GraphPlacement placement = {.Width = 10, .Height = 10, .Boxes = {{}, {}}};
        std::string out;
        AppendSvg(out, graph, placement);

        const std::string key = " stroke-width=\"";
        const std::size_t start = out.find(key) + key.size();
        ASSERT_NE(start, std::string::npos + key.size());
        const std::string text = out.substr(start, out.find('"', start) - start);
        EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
        double read = -1;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_LE(std::abs(read - width), std::max(0.05, width * 1e-15)) << text;
    }
}

}  // namespace
}  // namespace orbitrelle
