#include "view/drawing/SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/MarkupEscape.h"
#include "view/drawing/MarkupAttribute.h"
#include "view/drawing/PictureScene.h"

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

// A node or swatch shape, in its fill unless it takes its group's (fill empty).
// A shape's element up to its end: "<circle cx=.. cy=.. r=.." or "<rect x=.. y=.. width=..
// height=..". Returns its tag.
const char* AppendShapeStart(std::string& out, SceneShape shape, double x, double y, double r) {
    if (shape == SceneShape::Square) {
        out += "<rect";
        AppendNumberAttribute(out, "x", x - r);
        AppendNumberAttribute(out, "y", y - r);
        AppendNumberAttribute(out, "width", 2 * r);
        AppendNumberAttribute(out, "height", 2 * r);
        return "rect";
    }
    out += "<circle";
    AppendNumberAttribute(out, "cx", x);
    AppendNumberAttribute(out, "cy", y);
    AppendNumberAttribute(out, "r", r);
    return "circle";
}

void AppendShape(std::string& out, SceneShape shape, double x, double y, double r,
                 std::string_view fill) {
    AppendShapeStart(out, shape, x, y, r);
    if (!fill.empty()) AppendAttribute(out, "fill", fill);
    out += "/>";
}

// Appends whole numbers of a path's data: a space before one only where it does not start with
// its sign and something other than a command letter stands before it.
void AppendPathNumbers(std::string& out, std::initializer_list<long> numbers) {
    for (const long n : numbers) {
        const char before = out.empty() ? 'M' : out.back();
        if (n >= 0 && !(before >= 'A' && before <= 'Z') && !(before >= 'a' && before <= 'z')) {
            out += ' ';
        }
        out += std::to_string(n);
    }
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

// A drawn edge as the path data writes it: its ends in whole pixels. An end is off by at most
// half a pixel, under the node drawn over it; the picture's edges cost a few bytes each.
struct TEnds {
    std::uint32_t From, To;  // nodes
    long X1, Y1, X2, Y2;
};

// The edges of one look as trails: runs of edges end to end, so that each edge past a trail's
// first costs one relative move. Trails stay short (kTrailEdges); they go to paths of about
// kEdgesPerPath edges by the tile of the picture their start lies in, so that a path covers a
// small part of the picture: a browser's time to draw a path grows with the rows it covers times
// the lines it crosses on each, and paths that each held edges from all over the picture took
// minutes to draw at a million edges. Each path is <path data-edges="count" d="..."/>.
void AppendTrails(std::string& out, std::span<const TEnds> edges, const TEdgeLook& look,
                  const TEdgeLook& shared) {
    constexpr std::size_t kTrailEdges = 16;
    constexpr std::size_t kEdgesPerPath = 64;
    constexpr long kTilePixels = 128;
    // Each edge at both of its ends, by node: the edges that a trail may go on with.
    struct TEnd {
        std::uint32_t Node;
        std::uint32_t Edge;
        auto operator<=>(const TEnd&) const = default;
    };
    std::vector<TEnd> ends;
    ends.reserve(2 * edges.size());
    for (std::uint32_t e = 0; e < edges.size(); ++e) {
        ends.push_back({edges[e].From, e});
        ends.push_back({edges[e].To, e});
    }
    std::sort(ends.begin(), ends.end());
    std::vector<bool> used(edges.size(), false);
    // At the first end of each node's run: the first of its ends whose edge may not be drawn yet.
    std::vector<std::uint32_t> next(ends.size());
    std::iota(next.begin(), next.end(), std::uint32_t{0});

    // Every trail's moves ("l" and its numbers) in one buffer, its start and end beside.
    struct TTrail {
        std::uint64_t Tile;
        long X, Y, EndX, EndY;
        std::size_t Edges, Begin, End;
    };
    std::vector<TTrail> trails;
    std::string moves;
    for (std::uint32_t first = 0; first < edges.size(); ++first) {
        if (used[first]) continue;
        const long x = edges[first].X1, y = edges[first].Y1;
        TTrail trail{.Tile = static_cast<std::uint64_t>(std::max(0L, y / kTilePixels)) << 32 |
                             static_cast<std::uint64_t>(std::max(0L, x / kTilePixels)),
                     .X = x,
                     .Y = y,
                     .EndX = x,
                     .EndY = y,
                     .Edges = 0,
                     .Begin = moves.size(),
                     .End = 0};
        moves += 'l';
        std::uint32_t node = edges[first].From;
        std::uint32_t edge = first;
        for (std::size_t taken = 0; taken < kTrailEdges; ++taken) {
            used[edge] = true;
            ++trail.Edges;
            const TEnds& e = edges[edge];
            const bool forward = e.From == node;
            const long tx = forward ? e.X2 : e.X1, ty = forward ? e.Y2 : e.Y1;
            AppendPathNumbers(moves, {tx - trail.EndX, ty - trail.EndY});
            trail.EndX = tx;
            trail.EndY = ty;
            node = forward ? e.To : e.From;
            // On with an edge at the far end not yet drawn, if there is one.
            const auto run = std::lower_bound(ends.begin(), ends.end(), TEnd{node, 0});
            std::uint32_t i = next[static_cast<std::size_t>(run - ends.begin())];
            while (i < ends.size() && ends[i].Node == node && used[ends[i].Edge]) ++i;
            next[static_cast<std::size_t>(run - ends.begin())] = i;
            if (i >= ends.size() || ends[i].Node != node) break;
            edge = ends[i].Edge;
        }
        trail.End = moves.size();
        trails.push_back(trail);
    }
    std::stable_sort(trails.begin(), trails.end(),
                     [](const TTrail& a, const TTrail& b) { return a.Tile < b.Tile; });

    std::string d;
    for (std::size_t from = 0; from < trails.size();) {
        d.clear();
        std::size_t count = 0;
        long lastX = 0, lastY = 0;
        for (; from < trails.size() && count < kEdgesPerPath; ++from) {
            const TTrail& trail = trails[from];
            // To the trail's start by the shorter of the absolute and the relative move.
            const std::size_t absolute = d.size();
            d += 'M';
            AppendPathNumbers(d, {trail.X, trail.Y});
            if (count > 0) {
                const std::size_t relative = d.size();
                d += 'm';
                AppendPathNumbers(d, {trail.X - lastX, trail.Y - lastY});
                if (d.size() - relative < relative - absolute) {
                    d.erase(absolute, relative - absolute);
                } else {
                    d.resize(relative);
                }
            }
            d.append(moves, trail.Begin, trail.End - trail.Begin);
            lastX = trail.EndX;
            lastY = trail.EndY;
            count += trail.Edges;
        }
        out += "<path";
        AppendLookAttributes(out, look, shared);
        out += " data-edges=\"";
        out += std::to_string(count);
        out += "\" d=\"";
        out += d;
        out += "\"/>\n";
    }
}

// The edges by kind, each kind in a group that gives their opacity and the look most of them
// have, its edges of each look in a few paths (AppendTrails). Edges have no title: at a million
// edges their titles made the picture too large to open; the nodes keep theirs.
void AppendEdges(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    // Butt ends and bevelled joins: round ones cost a browser several times the time to open
    // the picture, and a line of a pixel or two looks the same either way.
    out += "<g class=\"edges\" stroke-linecap=\"butt\" stroke-linejoin=\"bevel\" fill=\"none\">\n";
    std::vector<std::size_t> order;
    std::vector<TEnds> ends;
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
        // The kind's edges by look, each look's in scene order.
        order.resize(edges.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return LookOf(edges[a]) < LookOf(edges[b]);
        });
        for (std::size_t from = 0; from < order.size();) {
            const TEdgeLook look = LookOf(edges[order[from]]);
            std::size_t to = from;
            ends.clear();
            for (; to < order.size() && LookOf(edges[order[to]]) == look; ++to) {
                const TSceneEdge& edge = edges[order[to]];
                const ViewEdge& graphEdge = graph.Edges[edge.Edge];
                ends.push_back({graphEdge.Source, graphEdge.Target, std::lround(edge.X1),
                                std::lround(edge.Y1), std::lround(edge.X2), std::lround(edge.Y2)});
            }
            AppendTrails(out, ends, look, shared);
            from = to;
        }
        out += "</g>\n";
        at = end;
    }
    out += "</g>\n";
}

// A node is its shape, which a script finds it by (id "node-i"), holding its title, in a group of
// its fill in a group of its kind: one element a node, not a group of two, since a browser's
// time to open a picture of a few hundred thousand nodes goes with its elements.
void AppendNodes(std::string& out, const ViewGraph& graph, const TPictureScene& scene) {
    out += "<g class=\"nodes\" stroke=\"#3b4048\" stroke-opacity=\"0.75\" stroke-width=\"0.8\">\n";
    const std::vector<std::size_t>& order = scene.DrawOrder;
    for (std::size_t at = 0; at < order.size();) {
        const NodeKind kind = graph.Nodes[order[at]].Kind;
        out += "<g class=\"";
        out += NodeKindName(kind);
        out += "\">\n";
        while (at < order.size() && graph.Nodes[order[at]].Kind == kind) {
            // The nodes of one fill in a group that gives it.
            const std::string_view fill = scene.Nodes[order[at]].Fill;
            out += "<g";
            AppendAttribute(out, "fill", fill);
            out += ">\n";
            for (; at < order.size() && graph.Nodes[order[at]].Kind == kind &&
                   scene.Nodes[order[at]].Fill == fill;
                 ++at) {
                const std::size_t i = order[at];
                const TSceneNode& shape = scene.Nodes[i];
                const char* tag =
                    AppendShapeStart(out, shape.Shape, shape.X, shape.Y, shape.Radius);
                out += " id=\"node-";
                out += std::to_string(i);
                out += "\"><title>";
                AppendMarkupEscaped(out, graph.Nodes[i].Label);
                out += "</title></";
                out += tag;
                out += ">\n";
            }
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
