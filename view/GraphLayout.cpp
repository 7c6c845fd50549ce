#include "view/GraphLayout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "view/EViewError.h"
#include "view/LayoutEdges.h"

namespace orbitrelle {

namespace {

// A PNG of a large graph stays within what image viewers open quickly (at 96 dpi, at most
// 3,840 pixels a side).
constexpr const char* kPngMaxInches = "40,40";
constexpr double kMarginPoints = 8;
constexpr double kPointsPerInch = 72;

// Graphviz reads backslash sequences in labels (\N, \n, ...); a label is shown as it is.
std::string GraphvizLabel(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (const char c : label) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string_view GraphvizStyle(std::string_view lineStyle) {
    if (lineStyle == "dotted" || lineStyle == "dashed") return lineStyle;
    return "solid";
}

// Graphviz's C interface takes strings as char* that it does not change.
char* Text(const char* text) { return const_cast<char*>(text); }
char* Text(std::string& text) { return text.data(); }

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// One context for the whole process: Graphviz's pango text layout keeps a pointer into the font
// table of the context it last measured with, which freeing that context would leave dangling.
GVC_t* SharedContext() {
    struct Deleter {
        void operator()(GVC_t* context) const noexcept { gvFreeContext(context); }
    };
    static const std::unique_ptr<GVC_t, Deleter> context(gvContext());
    return context.get();
}

[[noreturn]] void Fail(const std::string& what) {
    const char* reason = aglasterr();
    throw EViewError(what + ": " + std::string(reason != nullptr ? reason : "?"));
}

// A Graphviz graph of the graph's nodes (named by index, labelled, in the node style of every
// picture), laid out once and freed with its layout.
class TGraphvizGraph {
  public:
    explicit TGraphvizGraph(const ViewGraph& graph) {
        // Warnings would only clutter the progress lines; errors are fetched with aglasterr.
        agseterr(AGMAX);
        FGraph = agopen(Text("view"), Agundirected, nullptr);
        agattr(FGraph, AGNODE, Text("shape"), Text("ellipse"));
        agattr(FGraph, AGNODE, Text("fontname"), Text("DejaVu Sans"));
        agattr(FGraph, AGNODE, Text("fontsize"), Text("10"));
        agattr(FGraph, AGNODE, Text("margin"), Text("0.06,0.03"));
        agattr(FGraph, AGNODE, Text("width"), Text("0.3"));
        agattr(FGraph, AGNODE, Text("height"), Text("0.25"));
        Agsym_t* label = agattr(FGraph, AGNODE, Text("label"), Text(""));
        FNodes.reserve(graph.Nodes.size());
        std::string text;
        for (const ViewNode& node : graph.Nodes) {
            text = 'n' + std::to_string(FNodes.size());
            Agnode_t* n = agnode(FGraph, Text(text), 1);
            text = GraphvizLabel(node.Label);
            agxset(n, label, Text(text));
            FNodes.push_back(n);
        }
    }
    ~TGraphvizGraph() {
        if (FLaidOut) gvFreeLayout(SharedContext(), FGraph);
        agclose(FGraph);
    }
    TGraphvizGraph(const TGraphvizGraph&) = delete;
    TGraphvizGraph& operator=(const TGraphvizGraph&) = delete;

    Agraph_t* Graph() const noexcept { return FGraph; }
    Agnode_t* Node(int index) const { return FNodes[static_cast<std::size_t>(index)]; }
    const std::vector<Agnode_t*>& Nodes() const noexcept { return FNodes; }

    void LayOut(std::string_view engine) {
        if (gvLayout(SharedContext(), FGraph, engine.data()) != 0) Fail("the layout failed");
        FLaidOut = true;
    }

  private:
    Agraph_t* FGraph = nullptr;
    std::vector<Agnode_t*> FNodes;
    bool FLaidOut = false;
};

}  // namespace

GraphPlacement LayOutGraph(const ViewGraph& graph) {
    TGraphvizGraph g(graph);
    Agraph_t* r = g.Graph();
    const std::vector<bool> laidOut = EdgesForLayout(graph, kUserItemEdgesPerNode);
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        if (!laidOut[e]) continue;
        const ViewEdge& edge = graph.Edges[e];
        agedge(r, g.Node(edge.Source), g.Node(edge.Target), nullptr, 1);
    }
    // A coarser approximation of the far forces: a third of the time, the same picture.
    agattr(r, AGRAPH, Text("quadtree"), Text("fast"));
    if (graph.Nodes.size() <= kFullOverlapRemovalUpTo) {
        agattr(r, AGRAPH, Text("overlap"), Text("prism"));
    } else {
        // Full overlap removal takes ten seconds at 10,000 nodes; twenty rounds from a wider
        // start leave a few slight overlaps in a third of the time.
        agattr(r, AGRAPH, Text("overlap"), Text("prism20"));
        agattr(r, AGRAPH, Text("overlap_scaling"), Text("-8"));
    }
    g.LayOut(LayoutEngineFor(graph.Nodes.size()));

    // The last bits of a layout differ from run to run (Graphviz orders some of its sums by
    // address); a thousandth of a point, far below what is drawn, keeps every output the same.
    const auto rounded = [](double points) { return std::round(points * 1000) / 1000; };
    const boxf bb = GD_bb(r);
    GraphPlacement placement;
    placement.Width = rounded(bb.UR.x - bb.LL.x + 2 * kMarginPoints);
    placement.Height = rounded(bb.UR.y - bb.LL.y + 2 * kMarginPoints);
    placement.Boxes.reserve(g.Nodes().size());
    for (Agnode_t* n : g.Nodes()) {
        placement.Boxes.push_back({.X = rounded(ND_coord(n).x - bb.LL.x + kMarginPoints),
                                   .Y = rounded(bb.UR.y - ND_coord(n).y + kMarginPoints),
                                   .Width = rounded(ND_width(n) * kPointsPerInch),
                                   .Height = rounded(ND_height(n) * kPointsPerInch)});
    }
    return placement;
}

std::string RenderPng(const ViewGraph& graph, const GraphPlacement& placement) {
    TGraphvizGraph g(graph);
    Agraph_t* r = g.Graph();
    agattr(r, AGRAPH, Text("outputorder"), Text("edgesfirst"));
    agattr(r, AGRAPH, Text("bgcolor"), Text("white"));
    agattr(r, AGRAPH, Text("pad"), Text("0.1"));
    agattr(r, AGRAPH, Text("dpi"), Text("96"));
    agattr(r, AGRAPH, Text("size"), Text(kPngMaxInches));
    agattr(r, AGRAPH, Text("splines"), Text("false"));
    agattr(r, AGNODE, Text("style"), Text("filled"));
    agattr(r, AGNODE, Text("fixedsize"), Text("true"));
    Agsym_t* pos = agattr(r, AGNODE, Text("pos"), Text(""));
    Agsym_t* width = agattr(r, AGNODE, Text("width"), Text("0.3"));
    Agsym_t* height = agattr(r, AGNODE, Text("height"), Text("0.25"));
    Agsym_t* fill = agattr(r, AGNODE, Text("fillcolor"), Text("white"));
    Agsym_t* outline = agattr(r, AGNODE, Text("color"), Text("black"));
    Agsym_t* colour = agattr(r, AGEDGE, Text("color"), Text("black"));
    Agsym_t* style = agattr(r, AGEDGE, Text("style"), Text("solid"));
    Agsym_t* penWidth = agattr(r, AGEDGE, Text("penwidth"), Text("1"));

    std::string text;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        const NodeBox& box = placement.Boxes[i];
        Agnode_t* n = g.Nodes()[i];
        text = Number(box.X) + ',' + Number(placement.Height - box.Y) + '!';
        agxset(n, pos, Text(text));
        text = Number(box.Width / kPointsPerInch);
        agxset(n, width, Text(text));
        text = Number(box.Height / kPointsPerInch);
        agxset(n, height, Text(text));
        if (!node.FillColour.empty()) {
            text = node.FillColour;
            agxset(n, fill, Text(text));
        }
        if (!node.LineColour.empty()) {
            text = node.LineColour;
            agxset(n, outline, Text(text));
        }
    }
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind == EdgeKind::Joining) continue;
        Agedge_t* e = agedge(r, g.Node(edge.Source), g.Node(edge.Target), nullptr, 1);
        if (!edge.Colour.empty()) {
            text = edge.Colour;
            agxset(e, colour, Text(text));
        }
        text = GraphvizStyle(edge.LineStyle);
        agxset(e, style, Text(text));
        text = std::to_string(edge.LineWidth);
        agxset(e, penWidth, Text(text));
    }
    // The positions are given: nop2 keeps them and draws the edges straight between them.
    g.LayOut("nop2");

    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(SharedContext(), r, "png:cairo", &data, &length) != 0) {
        Fail("the PNG renderer failed");
    }
    std::string png(data, length);
    gvFreeRenderData(data);
    return png;
}

}  // namespace orbitrelle
