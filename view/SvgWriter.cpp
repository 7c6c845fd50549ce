#include "view/SvgWriter.h"

#include <cassert>
#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

#include "platform/MarkupEscape.h"
#include "view/MarkupAttribute.h"

namespace orbitrelle {

namespace {

// One decimal is a tenth of a point: finer than any screen shows, and a fifth of the bytes.
// REQUIRES: value is finite.
void AppendNumber(std::string& out, double value) {
    // The largest double has max_exponent10 + 1 digits before the point; then a sign, the point
    // and the one decimal.
    char buffer[std::numeric_limits<double>::max_exponent10 + 4];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    assert(result.ec == std::errc());
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (text.ends_with(".0")) text.remove_suffix(2);
    if (text == "-0") text = "0";
    out += text;
}

void AppendNumberAttribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendNumber(out, value);
    out += '"';
}

std::string_view DashesOf(std::string_view lineStyle) {
    if (lineStyle == "dotted") return "1 3";
    if (lineStyle == "dashed") return "5 3";
    return {};
}

std::string_view Or(std::string_view value, std::string_view fallback) {
    return value.empty() ? fallback : value;
}

void AppendEdge(std::string& out, const ViewGraph& graph, const GraphPlacement& placement,
                const ViewEdge& edge) {
    const NodeBox& from = placement.Boxes[static_cast<std::size_t>(edge.Source)];
    const NodeBox& to = placement.Boxes[static_cast<std::size_t>(edge.Target)];
    out += "<line class=\"edge ";
    out += EdgeKindName(edge.Kind);
    out += "\" data-source=\"";
    out += std::to_string(edge.Source);
    out += "\" data-target=\"";
    out += std::to_string(edge.Target);
    out += '"';
    const std::string& label = graph.LabelOf(edge);
    const EdgeLook& look = graph.LookOf(edge);
    if (!label.empty()) AppendAttribute(out, "data-label", label);
    AppendNumberAttribute(out, "x1", from.X);
    AppendNumberAttribute(out, "y1", from.Y);
    AppendNumberAttribute(out, "x2", to.X);
    AppendNumberAttribute(out, "y2", to.Y);
    AppendAttribute(out, "stroke", Or(look.Colour, "#000000"));
    if (look.LineWidth != 1) AppendNumberAttribute(out, "stroke-width", look.LineWidth);
    if (const std::string_view dashes = DashesOf(look.LineStyle); !dashes.empty()) {
        AppendAttribute(out, "stroke-dasharray", dashes);
    }
    out += "><title>";
    AppendMarkupEscaped(out, graph.Nodes[static_cast<std::size_t>(edge.Source)].Label);
    out += " \xE2\x80\x93 ";
    AppendMarkupEscaped(out, graph.Nodes[static_cast<std::size_t>(edge.Target)].Label);
    if (!label.empty()) {
        out += ": ";
        AppendMarkupEscaped(out, label);
    }
    out += "</title></line>\n";
}

void AppendNode(std::string& out, const ViewNode& node, const NodeBox& box, std::size_t index) {
    out += "<g class=\"node ";
    out += NodeKindName(node.Kind);
    out += "\" id=\"node-";
    out += std::to_string(index);
    out += '"';
    AppendAttribute(out, "data-label", node.Label);
    out += "><title>";
    AppendMarkupEscaped(out, node.Label);
    out += "</title><ellipse";
    AppendNumberAttribute(out, "cx", box.X);
    AppendNumberAttribute(out, "cy", box.Y);
    AppendNumberAttribute(out, "rx", box.Width / 2);
    AppendNumberAttribute(out, "ry", box.Height / 2);
    AppendAttribute(out, "fill", Or(node.FillColour, "#ffffff"));
    AppendAttribute(out, "stroke", Or(node.LineColour, "#000000"));
    out += "/><text";
    AppendNumberAttribute(out, "x", box.X);
    // 0.35 of the font size down puts the text's middle on the centre in every renderer.
    AppendNumberAttribute(out, "y", box.Y + 3.5);
    out += '>';
    AppendMarkupEscaped(out, node.Label);
    out += "</text></g>\n";
}

}  // namespace

void AppendSvg(std::string& out, const ViewGraph& graph, const GraphPlacement& placement) {
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orbitrelle-graph\"";
    AppendNumberAttribute(out, "width", placement.Width);
    AppendNumberAttribute(out, "height", placement.Height);
    out += " viewBox=\"0 0 ";
    AppendNumber(out, placement.Width);
    out += ' ';
    AppendNumber(out, placement.Height);
    out += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n";
    out += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += "<g class=\"viewport\">\n<g class=\"edges\" stroke-linecap=\"round\">\n";
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind != EdgeKind::Joining) AppendEdge(out, graph, placement, edge);
    }
    out += "</g>\n<g class=\"nodes\" text-anchor=\"middle\">\n";
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        AppendNode(out, graph.Nodes[i], placement.Boxes[i], i);
    }
    out += "</g>\n</g>\n</svg>\n";
}

}  // namespace orbitrelle
