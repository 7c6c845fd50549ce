/*
 * Writes a placed graph as GraphML text: a fixed head that declares the data keys, the graph's
 * name, the nodes, the edges and the closing tags. Everything gathers in one string, which goes to
 * the caller's function once it has grown past a fixed size and is then emptied for reuse. Nodes
 * take their place from the box of the same index. Edges hold node indices, which are turned back
 * into names, so their ends match the ids written for the nodes.
 */
#include "view/GraphMlWriter.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/MarkupEscape.h"
#include "view/MarkupAttribute.h"

namespace orbitrelle {

namespace {

// Each key passed to AppendData below has to be declared here under the same id. Ids are unique
// across nodes and edges, so an edge's label is edge_label and its kind edge_kind, though
// attr.name reads the same for both.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns"
    " http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
    "  <key id=\"name\" for=\"graph\" attr.name=\"name\" attr.type=\"string\"/>\n"
    "  <key id=\"label\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"kind\" for=\"node\" attr.name=\"kind\" attr.type=\"string\"/>\n"
    "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
    "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n"
    "  <key id=\"group\" for=\"node\" attr.name=\"group\" attr.type=\"int\"/>\n"
    "  <key id=\"fill\" for=\"node\" attr.name=\"fill_colour\" attr.type=\"string\"/>\n"
    "  <key id=\"line\" for=\"node\" attr.name=\"line_colour\" attr.type=\"string\"/>\n"
    "  <key id=\"image\" for=\"node\" attr.name=\"image\" attr.type=\"string\"/>\n"
    "  <key id=\"edge_label\" for=\"edge\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"edge_kind\" for=\"edge\" attr.name=\"kind\" attr.type=\"string\"/>\n"
    "  <key id=\"colour\" for=\"edge\" attr.name=\"colour\" attr.type=\"string\"/>\n"
    "  <key id=\"width\" for=\"edge\" attr.name=\"line_width\" attr.type=\"double\"/>\n"
    "  <key id=\"style\" for=\"edge\" attr.name=\"line_style\" attr.type=\"string\"/>\n"
    "  <key id=\"weight\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n";

// Gives the shortest text that reads back as the same double, with a point whatever the locale:
// 20.0 becomes 20 and 30.25 stays 30.25. The longest such text has 24 characters, so the buffer
// cannot run out.
void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// <data key="key">value</data>: a whole number in decimal, another number as AppendNumber
// writes it, text escaped.
template <typename Value>
void AppendData(std::string& out, std::string_view key, const Value& value) {
    out += "<data key=\"";
    out += key;
    out += "\">";
    // The type has to be exactly int or double to be written as a number; whatever else comes is
    // handed on as text to be escaped.
    if constexpr (std::is_same_v<Value, int>) {
        out += std::to_string(value);
    } else if constexpr (std::is_same_v<Value, double>) {
        AppendNumber(out, value);
    } else {
        AppendMarkupEscaped(out, value);
    }
    out += "</data>";
}

}  // namespace

void WriteGraphMl(const ViewGraph& graph, const GraphPlacement& placement,
                  const std::function<void(std::string_view)>& write) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string out;
    // The extra 4096 bytes leave room for the element that crosses the limit, so the string seldom
    // has to grow.
    out.reserve(kPiece + 4096);
    const auto flushFull = [&] {
        if (out.size() < kPiece) return;
        // The piece is a view of out, which is cleared right after, so write has to use or copy it
        // before it returns.
        write(out);
        out.clear();
    };
    out += kHead;
    out += "  <graph id=\"G\" edgedefault=\"undirected\">\n    ";
    AppendData(out, "name", graph.Id);
    out += '\n';
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        out += "    <node";
        AppendAttribute(out, "id", node.Name);
        out += '>';
        AppendData(out, "label", node.Label);
        AppendData(out, "kind", NodeKindName(node.Kind));
        // The index is not checked against Boxes: with fewer boxes than nodes this would read past
        // the end.
        AppendData(out, "x", placement.Boxes[i].X);
        AppendData(out, "y", placement.Boxes[i].Y);
        // Group 0 is a real group, so only a negative number means none.
        if (node.Community >= 0) AppendData(out, "group", node.Community);
        if (!node.FillColour.empty()) AppendData(out, "fill", node.FillColour);
        if (!node.LineColour.empty()) AppendData(out, "line", node.LineColour);
        if (!node.Image.empty()) AppendData(out, "image", node.Image);
        out += "</node>\n";
        flushFull();
    }
    for (std::size_t i = 0; i < graph.Edges.size(); ++i) {
        const ViewEdge& edge = graph.Edges[i];
        out += "    <edge id=\"e";
        out += std::to_string(i);
        out += '"';
        AppendAttribute(out, "source", graph.Nodes[static_cast<std::size_t>(edge.Source)].Name);
        AppendAttribute(out, "target", graph.Nodes[static_cast<std::size_t>(edge.Target)].Name);
        out += '>';
        AppendData(out, "edge_kind", EdgeKindName(edge.Kind));
        const std::string& label = graph.LabelOf(edge);
        const EdgeLook& look = graph.LookOf(edge);
        if (!label.empty()) AppendData(out, "edge_label", label);
        // Tests whether there is a weight, not its value: a weight of 0 is written too.
        if (const std::optional<double> weight = graph.WeightOf(edge)) {
            AppendData(out, "weight", *weight);
        }
        if (!look.Colour.empty()) AppendData(out, "colour", look.Colour);
        AppendData(out, "width", look.LineWidth);
        if (!look.LineStyle.empty()) AppendData(out, "style", look.LineStyle);
        out += "</edge>\n";
        flushFull();
    }
    out += "  </graph>\n</graphml>\n";
    // Hands over what is left since the last flush, at least the closing tags.
    write(out);
}

}  // namespace orbitrelle
