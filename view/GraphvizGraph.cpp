#include "view/GraphvizGraph.h"

#include <graphviz/gvc.h>

#include <memory>

#include "view/EViewError.h"

namespace orbitrelle {

namespace {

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

// Graphviz's C interface takes strings as char* that it does not change.
char* Text(const char* text) { return const_cast<char*>(text); }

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

}  // namespace

TGraphvizGraph::TGraphvizGraph(const ViewGraph& graph) {
    // Warnings would only clutter the progress lines; errors are fetched with aglasterr.
    agseterr(AGMAX);
    FGraph = agopen(Text("view"), Agundirected, nullptr);
    Declare(AGNODE, "shape", "ellipse");
    Declare(AGNODE, "fontname", "DejaVu Sans");
    Declare(AGNODE, "fontsize", "10");
    Declare(AGNODE, "margin", "0.06,0.03");
    Declare(AGNODE, "width", "0.3");
    Declare(AGNODE, "height", "0.25");
    Agsym_t* label = Declare(AGNODE, "label", "");
    FNodes.reserve(graph.Nodes.size());
    std::string name;
    for (const ViewNode& node : graph.Nodes) {
        name = 'n' + std::to_string(FNodes.size());
        Agnode_t* n = agnode(FGraph, name.data(), 1);
        Set(n, label, GraphvizLabel(node.Label));
        FNodes.push_back(n);
    }
}

TGraphvizGraph::~TGraphvizGraph() {
    if (FLaidOut) gvFreeLayout(SharedContext(), FGraph);
    agclose(FGraph);
}

Agsym_t* TGraphvizGraph::Declare(int kind, const char* name, std::string_view defaultValue) {
    std::string value(defaultValue);
    return agattr(FGraph, kind, Text(name), value.data());
}

void TGraphvizGraph::Set(void* object, Agsym_t* attribute, std::string_view value) {
    std::string text(value);
    agxset(object, attribute, text.data());
}

Agedge_t* TGraphvizGraph::AddEdge(std::uint32_t source, std::uint32_t target) {
    return agedge(FGraph, Node(source), Node(target), nullptr, 1);
}

void TGraphvizGraph::LayOut(std::string_view engine) {
    const std::string name(engine);
    if (gvLayout(SharedContext(), FGraph, name.c_str()) != 0) Fail("the layout failed");
    FLaidOut = true;
}

std::string TGraphvizGraph::Render(const char* format) {
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(SharedContext(), FGraph, format, &data, &length) != 0) {
        Fail("the renderer failed");
    }
    std::string bytes(data, length);
    gvFreeRenderData(data);
    return bytes;
}

}  // namespace orbitrelle
