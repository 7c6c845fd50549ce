#include "view/SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/MarkupEscape.h"
#include "view/MarkupAttribute.h"
#include "view/PictureScene.h"

namespace orbitrelle {

namespace {

// One decimal is a tenth of a pixel: finer than any screen shows, and a fifth of the bytes; no
// trailing zero. REQUIRES: value is finite.
void AppendNumber(std::string& out, double value) {
    // The largest double has max_exponent10 + 1 digits before the point; then a sign, the point
    // and the one decimal.
    char buffer[std::numeric_limits<double>::max_exponent10 + 4];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    // The buffer holds every finite double; were it short, what it holds would show stack bytes.
    if (result.ec != std::errc()) throw std::length_error("a number too long to write");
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

// Tenths of a pixel, the precision every number of the drawing is written at.
double Tenths(double value) { return std::round(value * 10); }

// Appends the numbers of a path's data: a space between them only where the next does not start
// with its sign.
void AppendPathNumbers(std::string& out, std::initializer_list<double> tenths) {
    bool first = true;
    for (const double t : tenths) {
        if (!first && t >= 0) out += ' ';
        AppendNumber(out, t / 10);
        first = false;
    }
}

// The path of a line: to its far end by the shorter of the absolute and the relative move.
void AppendLinePath(std::string& out, const TSceneEdge& edge) {
    const double x1 = Tenths(edge.X1), y1 = Tenths(edge.Y1);
    const double x2 = Tenths(edge.X2), y2 = Tenths(edge.Y2);
    out += "<path d=\"M";
    AppendPathNumbers(out, {x1, y1});
    const std::size_t absolute = out.size();
    out += 'L';
    AppendPathNumbers(out, {x2, y2});
    const std::size_t relative = out.size();
    out += 'l';
    AppendPathNumbers(out, {x2 - x1, y2 - y1});
    if (out.size() - relative < relative - absolute) {
        out.erase(absolute, relative - absolute);
    } else {
        out.resize(relative);
    }
    out += '"';
}

// What an edge looks like beyond its kind's opacity.
struct TEdgeLook {
    std::string_view Colour;
    double Width;
    std::string_view Dashes;
    auto operator<=>(const TEdgeLook&) const = default;
};

TEdgeLook LookOf(const TSceneEdge& edge) { return {edge.Colour, edge.Width, edge.Dashes}; }

void AppendLookAttributes(std::string& out, const TEdgeLook& look, const TEdgeLook& shared) {
    if (look.Colour != shared.Colour) AppendAttribute(out, "stroke", look.Colour);
    if (look.Width != shared.Width) AppendNumberAttribute(out, "stroke-width", look.Width);
    if (look.Dashes != shared.Dashes) {
        AppendAttribute(out, "stroke-dasharray", look.Dashes.empty() ? "none" : look.Dashes);
    }
}

// The look most of the edges have, so that only the others need one of their own. The looks are
// few: a list beats a map.
TEdgeLook CommonestLook(std::span<const TSceneEdge> edges) {
    std::vector<std::pair<TEdgeLook, std::size_t>> counts;
    std::size_t last = 0;
    for (const TSceneEdge& edge : edges) {
        const TEdgeLook look = LookOf(edge);
        if (last >= counts.size() || counts[last].first != look) {
            last = 0;
            while (last < counts.size() && counts[last].first != look) ++last;
            if (last == counts.size()) counts.emplace_back(look, 0);
        }
        ++counts[last].second;
    }
    const auto commonest = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
        return a.second < b.second || (a.second == b.second && b.first < a.first);
    });
    return commonest->first;
}

void AppendEdge(std::string& out, const ViewGraph& graph, const TSceneEdge& scene,
                const TEdgeLook& shared) {
    const ViewEdge& edge = graph.Edges[scene.Edge];
    const std::string& label = graph.LabelOf(edge);
    AppendLinePath(out, scene);
    AppendLookAttributes(out, LookOf(scene), shared);
    out += "><title>";
    AppendMarkupEscaped(out, graph.Nodes[edge.Source].Label);
    out += " \xE2\x80\x93 ";
    AppendMarkupEscaped(out, graph.Nodes[edge.Target].Label);
    if (!label.empty()) {
        out += ": ";
        AppendMarkupEscaped(out, label);
    }
    out += "</title></path>\n";
}

// Each edge is a path of its own: a path's stroke covers each pixel once, so edges drawn as one
// path would not darken where they cross as the faint edges of a crowded picture must.
void AppendEdges(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    out += "<g class=\"edges\" stroke-linecap=\"round\" fill=\"none\">\n";
    for (std::size_t at = 0; at < scene.Edges.size();) {
        const EdgeKind kind = scene.Edges[at].Kind;
        std::size_t end = at;
        while (end < scene.Edges.size() && scene.Edges[end].Kind == kind) ++end;
        const std::span<const TSceneEdge> edges(scene.Edges.data() + at, end - at);
        const TEdgeLook shared = CommonestLook(edges);
        out += "<g class=\"";
        out += EdgeKindName(kind);
        out += '"';
        AppendNumberAttribute(out, "stroke-opacity", scene.Opacity[static_cast<std::size_t>(kind)]);
        AppendLookAttributes(out, shared, {.Colour = {}, .Width = 1, .Dashes = {}});
        out += ">\n";
        for (const TSceneEdge& edge : edges) AppendEdge(out, graph, edge, shared);
        out += "</g>\n";
        at = end;
    }
    out += "</g>\n";
}

// A node's group is what a script finds it by (id "node-i"), holding its title and its shape, in a
// group of its kind.
void AppendNodes(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    out += "<g class=\"nodes\" stroke=\"#3b4048\" stroke-opacity=\"0.75\" stroke-width=\"0.8\">\n";
    for (std::size_t at = 0; at < scene.Nodes.size();) {
        const NodeKind kind = graph.Nodes[at].Kind;
        out += "<g class=\"";
        out += NodeKindName(kind);
        out += "\">\n";
        for (; at < scene.Nodes.size() && graph.Nodes[at].Kind == kind; ++at) {
            const TSceneNode& shape = scene.Nodes[at];
            out += "<g id=\"node-";
            out += std::to_string(at);
            out += "\"><title>";
            AppendMarkupEscaped(out, graph.Nodes[at].Label);
            out += "</title>";
            AppendShape(out, shape.Shape, shape.X, shape.Y, shape.Radius, shape.Fill);
            out += "</g>\n";
        }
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
