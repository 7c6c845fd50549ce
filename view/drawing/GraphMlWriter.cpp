#include "view/drawing/GraphMlWriter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/MarkupEscape.h"
#include "view/drawing/MarkupAttribute.h"

namespace orbitrelle {

namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns"
    " http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
    "  <key id=\"name\" for=\"graph\" attr.name=\"name\" attr.type=\"string\"/>\n"
    "  <key id=\"nl\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
    "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n"
    "  <key id=\"g\" for=\"node\" attr.name=\"group\" attr.type=\"int\">"
    "<default>-1</default></key>\n"
    "  <key id=\"rg\" for=\"node\" attr.name=\"rating_group\" attr.type=\"int\">"
    "<default>-1</default></key>\n"

    "  <key id=\"l\" for=\"edge\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\">"
    "<default>1</default></key>\n";

template <typename Number>
void AppendNumber(std::string& out, Number value) {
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
    if constexpr (std::is_same_v<Value, int>) {
        out += std::to_string(value);
    } else if constexpr (std::is_floating_point_v<Value>) {
        AppendNumber(out, value);
    } else {
        AppendMarkupEscaped(out, value);
    }
    out += "</data>";
}

// A key whose default is what most nodes or edges have, so that only the others write it: a
// graph of millions of edges has a handful of looks and kinds.
template <typename Value>
void AppendLookKey(std::string& out, std::string_view id, std::string_view of,
                   std::string_view name, std::string_view type, const Value& common) {
    out += "  <key id=\"";
    out += id;
    out += "\" for=\"";
    out += of;
    out += "\" attr.name=\"";
    out += name;
    out += "\" attr.type=\"";
    out += type;
    out += '"';
    if constexpr (std::is_same_v<Value, double>) {
        out += "><default>";
        AppendNumber(out, common);
        out += "</default></key>\n";
    } else if (!common.empty()) {
        out += "><default>";
        AppendMarkupEscaped(out, common);
        out += "</default></key>\n";
    } else {
        out += "/>\n";
    }
}

// The value most of the items have, the least of them on a tie; a value-initialised one for no
// items. Values may be as many as the items (a document may give each node a colour of its own):
// a map keeps it from growing with their square.
template <typename Item, typename Key>
auto Commonest(const std::vector<Item>& items, Key&& key) {
    using Value = std::decay_t<decltype(key(items.front()))>;
    std::map<Value, std::size_t> counts;
    for (const Item& item : items) ++counts[key(item)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return most == counts.end() ? Value{} : most->first;
}

// Joining edges say nothing of likeness; an edge without a number counts once.
double WeightOf(const ViewGraph& graph, const ViewEdge& edge) {
    if (edge.Kind == EdgeKind::Joining) return 0;
    return graph.WeightOf(edge).value_or(1);
}

}  // namespace

void WriteGraphMl(const ViewGraph& graph, const GraphPlacement& placement,
                  const std::function<void(std::string_view)>& write) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    const auto flushFull = [&] {
        if (out.size() < kPiece) return;
        write(out);
        out.clear();
    };
    // The commonest look, node colours and kind of edge are the keys' defaults. The joining
    // edges stay marked, so that a reader drops them by their kind without the defaults.
    const EdgeLook common =
        graph.Looks[Commonest(graph.Edges, [](const ViewEdge& edge) { return edge.Look; })];
    const EdgeKind commonKind = Commonest(graph.Edges, [](const ViewEdge& edge) {
        return edge.Kind == EdgeKind::Joining ? EdgeKind::Other : edge.Kind;
    });
    const auto nodeLook = [&](std::string ViewNode::*member) {
        return Commonest(graph.Nodes,
                         [&](const ViewNode& node) { return std::string_view(node.*member); });
    };
    const NodeKind nodeKind =
        Commonest(graph.Nodes, [](const ViewNode& node) { return node.Kind; });
    const std::string_view fill = nodeLook(&ViewNode::FillColour);
    const std::string_view line = nodeLook(&ViewNode::LineColour);
    const std::string_view image = nodeLook(&ViewNode::Image);
    out += kHead;
    AppendLookKey(out, "nk", "node", "kind", "string", NodeKindName(nodeKind));
    AppendLookKey(out, "fill", "node", "fill_colour", "string", fill);
    AppendLookKey(out, "line", "node", "line_colour", "string", line);
    AppendLookKey(out, "image", "node", "image", "string", image);
    AppendLookKey(out, "k", "edge", "kind", "string", EdgeKindName(commonKind));
    AppendLookKey(out, "c", "edge", "colour", "string", std::string_view(common.Colour));
    AppendLookKey(out, "lw", "edge", "line_width", "double", common.LineWidth);
    AppendLookKey(out, "ls", "edge", "line_style", "string", std::string_view(common.LineStyle));
    out += "  <graph id=\"G\" edgedefault=\"undirected\">\n    ";
    AppendData(out, "name", graph.Id);
    out += '\n';
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        out += "<node";
        AppendAttribute(out, "id", node.Name);
        out += '>';
        AppendData(out, "nl", node.Label);
        if (node.Kind != nodeKind) AppendData(out, "nk", NodeKindName(node.Kind));
        // The place the page shows it at, in the page's single precision.
        AppendData(out, "x", static_cast<float>(placement.Boxes[i].X));
        AppendData(out, "y", static_cast<float>(placement.Boxes[i].Y));
        // On every node, though the keys' defaults say none: not every reader applies them.
        AppendData(out, "g", node.Community);
        AppendData(out, "rg", node.RatingCommunity);
        if (node.FillColour != fill) AppendData(out, "fill", node.FillColour);
        if (node.LineColour != line) AppendData(out, "line", node.LineColour);
        if (node.Image != image) AppendData(out, "image", node.Image);
        out += "</node>\n";
        flushFull();
    }
    for (std::size_t i = 0; i < graph.Edges.size(); ++i) {
        const ViewEdge& edge = graph.Edges[i];
        // No id (the format asks none of an edge) and no indent: a few bytes an edge count at
        // millions of them.
        out += "<edge";
        AppendAttribute(out, "source", graph.Nodes[static_cast<std::size_t>(edge.Source)].Name);
        AppendAttribute(out, "target", graph.Nodes[static_cast<std::size_t>(edge.Target)].Name);
        out += '>';
        const std::size_t opened = out.size();
        if (edge.Kind != commonKind) AppendData(out, "k", EdgeKindName(edge.Kind));
        const std::string& label = graph.LabelOf(edge);
        if (!label.empty()) AppendData(out, "l", label);
        const double weight = WeightOf(graph, edge);
        if (weight != 1 || graph.WeightOf(edge)) AppendData(out, "w", weight);
        const EdgeLook& look = graph.LookOf(edge);
        // An empty colour or style where the default has one is written empty: no such look.
        if (look.Colour != common.Colour) AppendData(out, "c", look.Colour);
        if (look.LineWidth != common.LineWidth) AppendData(out, "lw", look.LineWidth);
        if (look.LineStyle != common.LineStyle) AppendData(out, "ls", look.LineStyle);
        if (out.size() == opened) {
            out.back() = '/';  // an edge all of whose data are the defaults
            out += ">\n";
        } else {
            out += "</edge>\n";
        }
        flushFull();
    }
    out += "  </graph>\n</graphml>\n";
    write(out);
}

}  // namespace orbitrelle
