#include "view/GraphLayout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cstddef>
#include <string>

#include "view/EViewError.h"

namespace orbitrelle {

namespace {

// A PNG of a large graph stays within what image viewers open quickly (at 96 dpi, at most
// 3,840 pixels a side).
constexpr const char* kPngMaxInches = "40,40";
constexpr double kMarginPoints = 8;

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

// One context for the whole process: Graphviz's pango text layout keeps a pointer into the font
// table of the context it last measured with, which freeing that context would leave dangling.
GVC_t* SharedContext() {
    struct Deleter {
        void operator()(GVC_t* context) const noexcept { gvFreeContext(context); }
    };
    static const std::unique_ptr<GVC_t, Deleter> context(gvContext());
    return context.get();
}

}  // namespace

struct TGraphLayout::Graphviz {
    GVC_t* Context = SharedContext();
    Agraph_t* Graph = nullptr;
    bool LaidOut = false;

    Graphviz() = default;
    Graphviz(const Graphviz&) = delete;
    Graphviz& operator=(const Graphviz&) = delete;
    ~Graphviz() {
        if (LaidOut) gvFreeLayout(Context, Graph);
        if (Graph != nullptr) agclose(Graph);
    }
};

TGraphLayout::TGraphLayout(const ViewGraph& graph) : FGraphviz(std::make_unique<Graphviz>()) {
    // Warnings would only clutter the progress lines; errors are fetched with aglasterr.
    agseterr(AGMAX);
    Agraph_t* g = agopen(Text("view"), Agundirected, nullptr);
    FGraphviz->Graph = g;

    agattr(g, AGRAPH, Text("overlap"), Text("prism"));
    agattr(g, AGRAPH, Text("outputorder"), Text("edgesfirst"));
    agattr(g, AGRAPH, Text("bgcolor"), Text("white"));
    agattr(g, AGRAPH, Text("pad"), Text("0.1"));
    agattr(g, AGRAPH, Text("dpi"), Text("96"));
    agattr(g, AGRAPH, Text("size"), Text(kPngMaxInches));
    agattr(g, AGNODE, Text("shape"), Text("ellipse"));
    agattr(g, AGNODE, Text("style"), Text("filled"));
    agattr(g, AGNODE, Text("fontname"), Text("DejaVu Sans"));
    agattr(g, AGNODE, Text("fontsize"), Text("10"));
    agattr(g, AGNODE, Text("margin"), Text("0.06,0.03"));
    agattr(g, AGNODE, Text("width"), Text("0.3"));
    agattr(g, AGNODE, Text("height"), Text("0.25"));
    Agsym_t* label = agattr(g, AGNODE, Text("label"), Text(""));
    Agsym_t* fill = agattr(g, AGNODE, Text("fillcolor"), Text("white"));
    Agsym_t* outline = agattr(g, AGNODE, Text("color"), Text("black"));
    Agsym_t* colour = agattr(g, AGEDGE, Text("color"), Text("black"));
    Agsym_t* style = agattr(g, AGEDGE, Text("style"), Text("solid"));
    Agsym_t* penWidth = agattr(g, AGEDGE, Text("penwidth"), Text("1"));

    std::vector<Agnode_t*> nodes;
    nodes.reserve(graph.Nodes.size());
    std::string text;
    for (const ViewNode& node : graph.Nodes) {
        text.assign(1, 'n');
        text += std::to_string(nodes.size());
        Agnode_t* n = agnode(g, Text(text), 1);
        text = GraphvizLabel(node.Label);
        agxset(n, label, Text(text));
        if (!node.FillColour.empty()) {
            text = node.FillColour;
            agxset(n, fill, Text(text));
        }
        if (!node.LineColour.empty()) {
            text = node.LineColour;
            agxset(n, outline, Text(text));
        }
        nodes.push_back(n);
    }
    for (const ViewEdge& edge : graph.Edges) {
        Agedge_t* e = agedge(g, nodes[static_cast<std::size_t>(edge.Source)],
                             nodes[static_cast<std::size_t>(edge.Target)], nullptr, 1);
        if (edge.Kind == EdgeKind::Joining) {
            agxset(e, style, Text("invis"));
            continue;
        }
        if (!edge.Colour.empty()) {
            text = edge.Colour;
            agxset(e, colour, Text(text));
        }
        text = GraphvizStyle(edge.LineStyle);
        agxset(e, style, Text(text));
        text = std::to_string(edge.LineWidth);
        agxset(e, penWidth, Text(text));
    }

    if (gvLayout(FGraphviz->Context, g, EngineFor(graph.Nodes.size()).data()) != 0) {
        const char* reason = aglasterr();
        throw EViewError("the layout failed: " + std::string(reason != nullptr ? reason : "?"));
    }
    FGraphviz->LaidOut = true;

    const boxf bb = GD_bb(g);
    FPlacement.Width = bb.UR.x - bb.LL.x + 2 * kMarginPoints;
    FPlacement.Height = bb.UR.y - bb.LL.y + 2 * kMarginPoints;
    FPlacement.Boxes.reserve(nodes.size());
    for (Agnode_t* n : nodes) {
        FPlacement.Boxes.push_back({.X = ND_coord(n).x - bb.LL.x + kMarginPoints,
                                    .Y = bb.UR.y - ND_coord(n).y + kMarginPoints,
                                    .Width = ND_width(n) * 72,
                                    .Height = ND_height(n) * 72});
    }
}

TGraphLayout::~TGraphLayout() = default;

std::string TGraphLayout::RenderPng() {
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(FGraphviz->Context, FGraphviz->Graph, "png:cairo", &data, &length) != 0) {
        const char* reason = aglasterr();
        throw EViewError("the PNG renderer failed: " +
                         std::string(reason != nullptr ? reason : "?"));
    }
    std::string png(data, length);
    gvFreeRenderData(data);
    return png;
}

}  // namespace orbitrelle
