/*
 * Copies everything but the edges, recolours the nodes of the copy and then lets through the edges
 * to draw; the graph passed in stays as it is.
 */
#include "view/drawing/PictureGraph.h"

#include <algorithm>

#include "view/looks/GroupPalette.h"

namespace orbitrelle {

ViewGraph PictureOf(const ViewGraph& graph, bool userItemEdges) {
    ViewGraph picture{.Id = graph.Id,
                      .Nodes = graph.Nodes,
                      .Edges = {},
                      .Labels = graph.Labels,
                      .Looks = graph.Looks,
                      .LeftOutEdges = graph.LeftOutEdges};
    picture.Groups = graph.Groups;
    picture.RatingGroups = graph.RatingGroups;
    for (ViewNode& node : picture.Nodes) {
        if (node.Kind != NodeKind::Other) {
            node.FillColour = GroupColour(graph.Groups, node.Kind, node.Community);
        }
    }
    const auto isUserItem = [](const ViewEdge& edge) { return edge.Kind == EdgeKind::UserItem; };
    const auto userItem =
        static_cast<std::size_t>(std::count_if(graph.Edges.begin(), graph.Edges.end(), isUserItem));
    // The choice is all or none, so the edges are counted before the first is copied: one more
    // than the limit leaves out every user-item edge, not just the surplus.
    const bool drawUserItem = userItemEdges || userItem <= kAllUserItemEdgesUpTo;
    for (const ViewEdge& edge : graph.Edges) {
        if (drawUserItem || !isUserItem(edge)) picture.Edges.push_back(edge);
    }
    if (!drawUserItem) picture.LeftOutUserItemEdges = userItem;
    return picture;
}

}  // namespace orbitrelle
