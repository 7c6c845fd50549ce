/*
 * Checks the text AppendSvg produces: each test builds a small graph and placement by hand,
 * appends the SVG to an empty string and searches that string. One test pins the markup of nodes,
 * edges and labels, one sends its graph through PictureOf first to see when the legend counts
 * edges left out, and one parses stroke widths back into numbers. The searches compare raw text,
 * so attribute order and spacing matter in the pieces looked for.
 */
#include "view/SvgWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "view/PictureGraph.h"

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
    // The expected coordinates are 16 plus 4/3 of a box's: (30, 60) becomes 16 + 40 = 56 and 16 +
    // 80 = 96, and (240, 90) becomes 336 and 136.
    const GraphPlacement placement = {
        .Width = 300, .Height = 150, .Boxes = {{.X = 30, .Y = 60}, {.X = 240, .Y = 90}}};

    std::string out;
    AppendSvg(out, graph, placement);
    const auto has = [&](const std::string& piece) {
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    };
    has("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orbitrelle-graph\" width=\"682\" "
        "height=\"248\" viewBox=\"0 0 682 248\" ");
    // Two edges, each kind in a group of its own; the joining edge is not drawn.
    EXPECT_EQ(out.find("class=\"edge joining"), std::string::npos);
    // The stroke expected here is not the edge's own #ff0000, whereas the edge of kind Other below
    // keeps its #00ff00.
    has("<line class=\"edge user-item\" data-source=\"0\" data-target=\"1\" "
        "data-label=\"0.90\" x1=\"56\" y1=\"96\" x2=\"336\" y2=\"136\" stroke=\"#8f959e\">"
        "<title>Tom &amp; &quot;J&quot; &lt;TJ&gt; \xE2\x80\x93 Bo: 0.90</title></line>\n");
    // An empty label leaves out data-label, and the title ends after the second node's label with
    // no colon.
    has("<line class=\"edge other\" data-source=\"1\" data-target=\"0\" x1=\"336\" "
        "y1=\"136\" x2=\"56\" y2=\"96\" stroke=\"#00ff00\" stroke-width=\"2.5\" "
        "stroke-dasharray=\"1 3\"><title>Bo \xE2\x80\x93 Tom &amp; &quot;J&quot; "
        "&lt;TJ&gt;</title></line>\n");
    // The piece stops before the radius, so the node's size can change without failing this test.
    has("<g class=\"node user\" id=\"node-0\" data-label=\"Tom &amp; &quot;J&quot; "
        "&lt;TJ&gt;\"><title>Tom &amp; &quot;J&quot; &lt;TJ&gt;</title><circle cx=\"56\" "
        "cy=\"96\" r=\"");
    has("<g class=\"node item\" id=\"node-1\" data-label=\"Bo\"><title>Bo</title><rect ");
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
        // The edges all join the same pair, and each repeat still counts towards the limit.
        for (std::size_t e = 0; e < c.Edges; ++e) graph.AddEdge(0, 1, "4", EdgeKind::UserItem);
        const GraphPlacement placement = {.Width = 100, .Height = 100, .Boxes = {{}, {.X = 90}}};
        std::string out;
        AppendSvg(out, PictureOf(graph, c.Asked), placement);

        EXPECT_EQ(out.find("class=\"edge user-item\"") != std::string::npos, c.Drawn);
        // The count is the limit plus one, so this text holds only while kAllUserItemEdgesUpTo is
        // 20,000.
        const std::string note = ">user and item: 20,001 left out</text>";
        const std::size_t at = out.find(note);
        EXPECT_EQ(at != std::string::npos, !c.Drawn);
        if (at == std::string::npos) continue;
        // The nearest "<text" before the note opens its own row, so the slice from row to at holds
        // that tag's attributes.
        const std::size_t row = out.rfind("<text", at);
        EXPECT_GT(row, out.find("<g class=\"legend\""));
        EXPECT_EQ(out.substr(row, at - row).find("bold"), std::string::npos);  // not a heading
    }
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
        // A failed find plus the key's length wraps round, so absence shows as npos + key.size()
        // and not as npos.
        ASSERT_NE(start, std::string::npos + key.size());
        const std::string text = out.substr(start, out.find('"', start) - start);
        // Leaving out "e", "+" and "-" rejects scientific notation such as 1e+100.
        EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
        // from_chars leaves this untouched when it fails, so empty text, which passes the two
        // checks around it, still fails the last one at -1.
        double read = -1;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        // Rounding to a tenth may be off by 0.05, as 2.25 is from either 2.2 or 2.3; from about
        // 5e13 the relative bound is the larger and allows a few units in a double's last place.
        EXPECT_LE(std::abs(read - width), std::max(0.05, width * 1e-15)) << text;
    }
}

}  // namespace
}  // namespace orbitrelle
