/*
 * Builds the whole viewer page as one string, appended to the caller's buffer from top to bottom.
 * Text from the graph passes through AppendMarkupEscaped, while the fixed labels, the style sheet
 * and the script go in as they are. The legend is gathered in one pass over the nodes and one over
 * the edges, and the drawing itself comes from AppendSvg.
 */
#include "view/HtmlPageWriter.h"

#include <array>
#include <cstddef>

#include "platform/MarkupEscape.h"
#include "view/PageAssets.h"
#include "view/SvgWriter.h"

namespace orbitrelle {

namespace {

// Everything is forbidden first, then inline styles and scripts are allowed again. Without
// 'unsafe-inline' the browser would ignore the page's own style and script elements and the style
// attributes of the legend.
constexpr std::string_view kPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'";

struct LegendEntry {
    std::string_view Name;
    bool Line = false;
    std::string Colour{};  // of the first element of the kind
    std::size_t Count = 0;
};

// A kind with no elements gets no entry. The first literal leaves the class attribute open, so
// that a line swatch can add its second class: "swatch line" with a border colour, against
// "swatch" with a background.
void AppendLegendEntry(std::string& out, const LegendEntry& entry) {
    if (entry.Count == 0) return;
    out += "<li><span class=\"swatch";
    out += entry.Line ? " line\" style=\"border-top-color: " : "\" style=\"background: ";
    // The colour is text taken from the graph, so it is escaped before it goes into the attribute.
    AppendMarkupEscaped(out, entry.Colour);
    out += "\"></span>";
    out += entry.Name;
    out += " (";
    out += std::to_string(entry.Count);
    out += ")</li>";
}

void AppendLegend(std::string& out, const ViewGraph& graph) {
    // Indexed by the value of NodeKind, so the order here must match the enum; the edge array
    // below depends on EdgeKind in the same way.
    std::array<LegendEntry, 3> nodeKinds = {
        {{.Name = "users"}, {.Name = "items"}, {.Name = "other nodes"}}};
    for (const ViewNode& node : graph.Nodes) {
        LegendEntry& entry = nodeKinds[static_cast<std::size_t>(node.Kind)];
        // The count is still 0 only at the first node of a kind, so that node's colour becomes the
        // swatch.
        if (entry.Count++ == 0) entry.Colour = node.FillColour;
    }
    std::array<LegendEntry, 5> edgeKinds = {{{.Name = "similar users", .Line = true},
                                             {.Name = "similar items", .Line = true},
                                             {.Name = "user and item", .Line = true},
                                             {.Name = "joining, not drawn", .Line = true},
                                             {.Name = "other edges", .Line = true}}};
    for (const ViewEdge& edge : graph.Edges) {
        LegendEntry& entry = edgeKinds[static_cast<std::size_t>(edge.Kind)];
        if (entry.Count++ == 0) entry.Colour = edge.Colour;
    }
    // Joining edges are counted like the rest to keep the indexes in step with the enum, then set
    // to zero so that AppendLegendEntry skips them.
    edgeKinds[static_cast<std::size_t>(EdgeKind::Joining)].Count = 0;

    out += "<ul class=\"legend\">";
    for (const LegendEntry& entry : nodeKinds) AppendLegendEntry(out, entry);
    for (const LegendEntry& entry : edgeKinds) AppendLegendEntry(out, entry);
    out += "</ul>\n";
}

}  // namespace

void AppendHtmlPage(std::string& out, const ViewGraph& graph, const GraphPlacement& placement) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    out += kPolicy;
    out += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>";
    AppendMarkupEscaped(out, graph.Id);
    out += " \xE2\x80\x93 Orbitrelle graph</title>\n<style>\n";
    out += kViewerStyle;
    out += "</style>\n</head>\n<body>\n<header>\n<h1>";
    AppendMarkupEscaped(out, graph.Id);
    out += "</h1>\n";
    out +=
        "<form id=\"search\" role=\"search\"><input id=\"search-box\" type=\"search\" "
        "list=\"labels\" placeholder=\"Find a node by its label\" aria-label=\"Find a node by "
        "its label\"><button type=\"submit\">Find</button></form>\n<datalist "
        "id=\"labels\"></datalist>\n";
    out +=
        "<div><button id=\"zoom-in\" type=\"button\" title=\"Zoom in\">+</button><button "
        "id=\"zoom-out\" type=\"button\" title=\"Zoom out\">\xE2\x88\x92</button><button "
        "id=\"fit\" type=\"button\" title=\"Show the whole graph\">Fit</button></div>\n";
    AppendLegend(out, graph);
    out += "</header>\n<div id=\"status\" role=\"status\"></div>\n<main id=\"stage\">\n";
    AppendSvg(out, graph, placement);
    // The script comes after the elements it works on, because an inline script runs as soon as
    // the parser reaches it.
    out += "</main>\n<script>\n";
    out += kViewerScript;
    out += "</script>\n</body>\n</html>\n";
}

}  // namespace orbitrelle
