#include "view/SvgWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orbitrelle {
namespace {

TEST(SvgWriter, DrawsNodesAndEveryEdgeButTheJoiningOnesWithEscapedText) {
    ViewGraph graph;
    graph.Id = "g";
    graph.Nodes = {{.Name = "row_0",
                    .Label = "Tom & \"J\" <TJ>",
                    .LineColour = "#000000",
                    .FillColour = "#ffdddd",
                    .Kind = NodeKind::User},
                   {.Name = "row_1", .Label = "Bo", .Kind = NodeKind::User}};
    graph.AddEdge(0, 1, "0.90", EdgeKind::AmongUsers, {.LineStyle = "line", .Colour = "#ff0000"});
    graph.AddEdge(1, 0, "", EdgeKind::Joining,
                  {.LineStyle = "dotted", .Colour = "white", .LineWidth = 0});
    graph.AddEdge(1, 0, "", EdgeKind::Other,
                  {.LineStyle = "dotted", .Colour = "#00ff00", .LineWidth = 2.5});
    const GraphPlacement placement = {
        .Width = 100,
        .Height = 50.25,
        .Boxes = {{.X = 10, .Y = 20, .Width = 30, .Height = 16},
                  {.X = 80.04, .Y = 30.5, .Width = 20, .Height = 15}}};

    std::string out;
    AppendSvg(out, graph, placement);
    EXPECT_EQ(out,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orbitrelle-graph\" "
              "width=\"100\" height=\"50.2\" viewBox=\"0 0 100 50.2\" "
              "font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n"
              "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
              "<g class=\"viewport\">\n<g class=\"edges\" stroke-linecap=\"round\">\n"
              "<line class=\"edge among-users\" data-source=\"0\" data-target=\"1\" "
              "data-label=\"0.90\" x1=\"10\" y1=\"20\" x2=\"80\" y2=\"30.5\" stroke=\"#ff0000\">"
              "<title>Tom &amp; &quot;J&quot; &lt;TJ&gt; \xE2\x80\x93 Bo: 0.90</title></line>\n"
              "<line class=\"edge other\" data-source=\"1\" data-target=\"0\" x1=\"80\" "
              "y1=\"30.5\" x2=\"10\" y2=\"20\" stroke=\"#00ff00\" stroke-width=\"2.5\" "
              "stroke-dasharray=\"1 3\"><title>Bo \xE2\x80\x93 Tom &amp; &quot;J&quot; "
              "&lt;TJ&gt;</title></line>\n"
              "</g>\n<g class=\"nodes\" text-anchor=\"middle\">\n"
              "<g class=\"node user\" id=\"node-0\" data-label=\"Tom &amp; &quot;J&quot; "
              "&lt;TJ&gt;\"><title>Tom &amp; &quot;J&quot; &lt;TJ&gt;</title><ellipse cx=\"10\" "
              "cy=\"20\" rx=\"15\" ry=\"8\" fill=\"#ffdddd\" stroke=\"#000000\"/><text x=\"10\" "
              "y=\"23.5\">Tom &amp; &quot;J&quot; &lt;TJ&gt;</text></g>\n"
              "<g class=\"node user\" id=\"node-1\" data-label=\"Bo\"><title>Bo</title><ellipse "
              "cx=\"80\" cy=\"30.5\" rx=\"10\" ry=\"7.5\" fill=\"#ffffff\" stroke=\"#000000\"/>"
              "<text x=\"80\" y=\"34\">Bo</text></g>\n"
              "</g>\n</g>\n</svg>\n");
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
