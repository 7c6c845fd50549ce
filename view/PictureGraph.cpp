/*
 * Derives the graph that is drawn in pictures from the one that was read. Nodes are copied and
 * recoloured by their community, and user-item edges are either all kept or all dropped, depending
 * on their number and on the caller's choice. The input graph is left unchanged.
 */
#include "view/PictureGraph.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "view/LayoutEdges.h"

namespace orbitrelle {

namespace {

// The page's palette: distinct hues that read on white.
constexpr std::array<std::string_view, 12> kGroupColours = {
    "#4e79a7", "#f28e2b", "#59a14f", "#e15759", "#b07aa1", "#76b7b2",
    "#edc948", "#9c755f", "#ff9da7", "#2ca6a4", "#8cd17d", "#d37295"};
constexpr std::string_view kSmallGroupColour = "#c9ccd1";

// Item groups start half the palette further on, so a user group and an item group of the same
// rank differ: group 0 is "#4e79a7" for users and, at index 6, "#edc948" for items. Ranks outside
// 0 to 11, such as -1, are grey.
std::string_view GroupColour(NodeKind kind, int group) {
    if (group < 0 || static_cast<std::size_t>(group) >= kGroupColours.size()) {
        return kSmallGroupColour;
    }
    const std::size_t shift = kind == NodeKind::Item ? kGroupColours.size() / 2 : 0;
    return kGroupColours[(static_cast<std::size_t>(group) + shift) % kGroupColours.size()];
}

}  // namespace

ViewGraph PictureOf(const ViewGraph& graph, bool userItemEdges) {
    ViewGraph picture{.Id = graph.Id,
                      .Nodes = graph.Nodes,
                      .Edges = {},
                      .Labels = graph.Labels,
                      .Looks = graph.Looks,
                      .LeftOutEdges = graph.LeftOutEdges};
    for (ViewNode& node : picture.Nodes) {
        // Nodes of kind Other keep the fill colour they came with.
        if (node.Kind != NodeKind::Other) node.FillColour = GroupColour(node.Kind, node.Community);
    }
    const auto isUserItem = [](const ViewEdge& edge) { return edge.Kind == EdgeKind::UserItem; };
    // The edges are counted only when the caller did not ask for them. A count equal to the limit
    // still draws them all.
    const bool drawUserItem = userItemEdges || static_cast<std::size_t>(std::count_if(
                                                   graph.Edges.begin(), graph.Edges.end(),
                                                   isUserItem)) <= kAllUserItemEdgesUpTo;
    for (const ViewEdge& edge : graph.Edges) {
        if (drawUserItem || !isUserItem(edge)) picture.Edges.push_back(edge);
    }
    return picture;
}

}  // namespace orbitrelle
