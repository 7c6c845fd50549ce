#include "view/SvgWriter.h"

#include <cassert>
#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

#include "platform/MarkupEscape.h"
#include "view/MarkupAttribute.h"
#include "view/PictureScene.h"

namespace orbitrelle {

namespace {

// One decimal is a tenth of a pixel: finer than any screen shows, and a fifth of the bytes.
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

void AppendShape(std::string& out, SceneShape shape, double x, double y, double r,
                 std::string_view fill) {
    if (shape == SceneShape::Square) {
        out += "<rect";
        AppendNumberAttribute(out, "x", x - r);
        AppendNumberAttribute(out, "y", y - r);
        AppendNumberAttribute(out, "width", 2 * r);
        AppendNumberAttribute(out, "height", 2 * r);
    } else {
        out += "<circle";
        AppendNumberAttribute(out, "cx", x);
        AppendNumberAttribute(out, "cy", y);
        AppendNumberAttribute(out, "r", r);
    }
    AppendAttribute(out, "fill", fill);
    out += "/>";
}

void AppendEdge(std::string& out, const ViewGraph& graph, const TSceneEdge& scene) {
    const ViewEdge& edge = graph.Edges[scene.Edge];
    const std::string& label = graph.LabelOf(edge);
    out += "<line class=\"edge ";
    out += EdgeKindName(edge.Kind);
    out += "\" data-source=\"";
    out += std::to_string(edge.Source);
    out += "\" data-target=\"";
    out += std::to_string(edge.Target);
    out += '"';
    if (!label.empty()) AppendAttribute(out, "data-label", label);
    AppendNumberAttribute(out, "x1", scene.X1);
    AppendNumberAttribute(out, "y1", scene.Y1);
    AppendNumberAttribute(out, "x2", scene.X2);
    AppendNumberAttribute(out, "y2", scene.Y2);
    AppendAttribute(out, "stroke", scene.Colour);
    if (scene.Width != 1) AppendNumberAttribute(out, "stroke-width", scene.Width);
    if (!scene.Dashes.empty()) AppendAttribute(out, "stroke-dasharray", scene.Dashes);
    out += "><title>";
    AppendMarkupEscaped(out, graph.Nodes[edge.Source].Label);
    out += " \xE2\x80\x93 ";
    AppendMarkupEscaped(out, graph.Nodes[edge.Target].Label);
    if (!label.empty()) {
        out += ": ";
        AppendMarkupEscaped(out, label);
    }
    out += "</title></line>\n";
}

void AppendEdges(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    out += "<g class=\"edges\" stroke-linecap=\"round\">\n";
    for (std::size_t at = 0; at < scene.Edges.size();) {
        const EdgeKind kind = scene.Edges[at].Kind;
        out += "<g class=\"";
        out += EdgeKindName(kind);
        out += '"';
        AppendNumberAttribute(out, "stroke-opacity", scene.Opacity[static_cast<std::size_t>(kind)]);
        out += ">\n";
        for (; at < scene.Edges.size() && scene.Edges[at].Kind == kind; ++at) {
            AppendEdge(out, graph, scene.Edges[at]);
        }
        out += "</g>\n";
    }
    out += "</g>\n";
}

void AppendNodes(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    out += "<g class=\"nodes\" stroke=\"#3b4048\" stroke-opacity=\"0.75\" stroke-width=\"0.8\">\n";
    for (std::size_t i = 0; i < scene.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        const TSceneNode& shape = scene.Nodes[i];
        out += "<g class=\"node ";
        out += NodeKindName(node.Kind);
        out += "\" id=\"node-";
        out += std::to_string(i);
        out += '"';
        AppendAttribute(out, "data-label", node.Label);
        out += "><title>";
        AppendMarkupEscaped(out, node.Label);
        out += "</title>";
        AppendShape(out, shape.Shape, shape.X, shape.Y, shape.Radius, shape.Fill);
        out += "</g>\n";
    }
    out += "</g>\n";
}

// Text with a white halo, so that it reads over edges.
constexpr std::string_view kHalo =
    " fill=\"#1f2328\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-opacity=\"0.9\" "
    "stroke-linejoin=\"round\" paint-order=\"stroke\" dominant-baseline=\"central\"";

void AppendLabels(std::string& out, const TPictureScene& scene) {
    out += "<g class=\"labels\"";
    out += kHalo;
    out += ">\n";
    for (const TSceneLabel& label : scene.Labels) {
        out += "<text data-node=\"";
        out += std::to_string(label.Node);
        out += '"';
        AppendNumberAttribute(out, "x", label.X);
        AppendNumberAttribute(out, "y", label.Y);
        out += '>';
        AppendMarkupEscaped(out, label.Text);
        out += "</text>\n";
    }
    out += "</g>\n";
}

void AppendLegend(std::string& out, const TPictureScene& scene) {
    out += "<g class=\"legend\" dominant-baseline=\"central\" fill=\"#1f2328\">\n";
    const double x = scene.LegendX;
    for (const TLegendRow& row : scene.Legend) {
        switch (row.Swatch) {
            case SceneShape::None:
            case SceneShape::Blank:
                break;
            case SceneShape::Line:
                out += "<line";
                AppendNumberAttribute(out, "x1", x);
                AppendNumberAttribute(out, "y1", row.Y);
                AppendNumberAttribute(out, "x2", x + 14);
                AppendNumberAttribute(out, "y2", row.Y);
                AppendAttribute(out, "stroke", row.Colour);
                out += " stroke-width=\"2\"/>";
                break;
            case SceneShape::Circle:
            case SceneShape::Square:
                out += "<g stroke=\"#3b4048\" stroke-width=\"0.8\">";
                AppendShape(out, row.Swatch, x + 7, row.Y, 5, row.Colour);
                out += "</g>";
                break;
        }
        out += "<text";
        AppendNumberAttribute(out, "x", row.Swatch == SceneShape::None ? x : x + 20);
        AppendNumberAttribute(out, "y", row.Y);
        if (row.Swatch == SceneShape::None) out += " font-weight=\"bold\"";
        out += '>';
        AppendMarkupEscaped(out, row.Text);
        out += "</text>\n";
    }
    out += "</g>\n";
}

}  // namespace

void AppendSvg(std::string& out, const ViewGraph& graph, const GraphPlacement& placement) {
    const TPictureScene scene = SceneOf(graph, placement);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orbitrelle-graph\"";
    AppendNumberAttribute(out, "width", scene.Width);
    AppendNumberAttribute(out, "height", scene.Height);
    out += " viewBox=\"0 0 ";
    AppendNumber(out, scene.Width);
    out += ' ';
    AppendNumber(out, scene.Height);
    out += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"";
    AppendNumber(out, kLabelFontPixels);
    out += "\">\n";
    out += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += "<g class=\"viewport\">\n";
    AppendEdges(out, graph, scene);
    AppendNodes(out, graph, scene);
    AppendLabels(out, scene);
    out += "</g>\n";
    AppendLegend(out, scene);
    out += "</svg>\n";
}

}  // namespace orbitrelle
