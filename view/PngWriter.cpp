/*
 * Draws a graph whose positions are already known by handing them to Graphviz as node attributes.
 * Attributes are declared first with defaults, then set on single nodes and edges, and only then
 * is the graph laid out and rendered. The Graphviz graph is freed on every way out, exceptions
 * included, by its destructor.
 */
#include "view/PngWriter.h"

#include <cstdio>
#include <string_view>

#include "view/GraphvizGraph.h"

namespace orbitrelle {

namespace {

// A PNG of a large graph stays within what image viewers open quickly (at 96 dpi, at most
// 3,840 pixels a side).
constexpr std::string_view kPngMaxInches = "40,40";
constexpr double kPointsPerInch = 72;

// Any other style, "line" and the empty one included, is drawn solid.
std::string_view GraphvizStyle(std::string_view lineStyle) {
    if (lineStyle == "dotted" || lineStyle == "dashed") return lineStyle;
    return "solid";
}

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

}  // namespace

std::string RenderPng(const ViewGraph& graph, const GraphPlacement& placement) {
    TGraphvizGraph g(graph);
    g.Declare(AGRAPH, "outputorder", "edgesfirst");
    g.Declare(AGRAPH, "bgcolor", "white");
    g.Declare(AGRAPH, "pad", "0.1");
    g.Declare(AGRAPH, "dpi", "96");
    // Without a trailing "!", Graphviz only shrinks a drawing to this size and does not enlarge a
    // small one.
    g.Declare(AGRAPH, "size", kPngMaxInches);
    g.Declare(AGRAPH, "splines", "false");
    g.Declare(AGNODE, "style", "filled");
    // Keeps a node at the size of its box even when the label would need more room.
    g.Declare(AGNODE, "fixedsize", "true");
    Agsym_t* pos = g.Declare(AGNODE, "pos", "");
    // The constructor has declared width and height already; declaring them again yields the
    // handles that Set needs.
    Agsym_t* width = g.Declare(AGNODE, "width", "0.3");
    Agsym_t* height = g.Declare(AGNODE, "height", "0.25");
    Agsym_t* fill = g.Declare(AGNODE, "fillcolor", "white");
    Agsym_t* outline = g.Declare(AGNODE, "color", "black");
    Agsym_t* colour = g.Declare(AGEDGE, "color", "black");
    Agsym_t* style = g.Declare(AGEDGE, "style", "solid");
    Agsym_t* penWidth = g.Declare(AGEDGE, "penwidth", "1");

    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        const NodeBox& box = placement.Boxes[i];
        Agnode_t* n = g.Nodes()[i];
        // Graphviz counts y upwards, so y is flipped: at height 100, a box at 50, 30 becomes
        // "50.000,70.000!". The "!" pins the node.
        g.Set(n, pos, Number(box.X) + ',' + Number(placement.Height - box.Y) + '!');
        // Sizes are in inches while positions are in points: a width of 36 becomes "0.500".
        g.Set(n, width, Number(box.Width / kPointsPerInch));
        g.Set(n, height, Number(box.Height / kPointsPerInch));
        if (!node.FillColour.empty()) g.Set(n, fill, node.FillColour);
        if (!node.LineColour.empty()) g.Set(n, outline, node.LineColour);
    }
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind == EdgeKind::Joining) continue;
        Agedge_t* e = g.AddEdge(edge.Source, edge.Target);
        const EdgeLook& look = graph.LookOf(edge);
        if (!look.Colour.empty()) g.Set(e, colour, look.Colour);
        g.Set(e, style, GraphvizStyle(look.LineStyle));
        g.Set(e, penWidth, std::to_string(look.LineWidth));
    }
    // The positions are given: nop2 keeps them and draws the edges straight between them.
    g.LayOut("nop2");
    return g.Render("png:cairo");
}

}  // namespace orbitrelle
