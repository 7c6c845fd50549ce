/*
 * Builds a graph's edges with shared labels and looks, and classifies nodes and edges from
 * document text. A node's kind comes from its name, and an edge's kind from its width and the
 * kinds of its two ends. The kind names turn these results into text.
 */
#include "view/reading/ViewGraph.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "graph/DocumentFormat.h"
#include "view/reading/EdgeWeight.h"

namespace orbitrelle {

void ViewGraph::AddEdge(std::uint32_t source, std::uint32_t target, std::string_view label,
                        EdgeKind kind, const EdgeLook& look) {
    // Labels match by text, not by weight, so two spellings of one number get separate entries.
    const auto labelAt = std::find_if(Labels.begin(), Labels.end(),
                                      [&](const EdgeLabel& known) { return known.Text == label; });
    const auto lookAt = std::find(Looks.begin(), Looks.end(), look);
    // When a search finds nothing, its distance equals the table's size, which is the index the
    // push_back below gives the new entry.
    ViewEdge edge{.Source = source,
                  .Target = target,
                  .Label = static_cast<std::uint32_t>(labelAt - Labels.begin()),
                  .Look = static_cast<std::uint32_t>(lookAt - Looks.begin()),
                  .Kind = kind};
    if (labelAt == Labels.end()) {
        Labels.push_back({.Text = std::string(label), .Weight = EdgeWeightOf(label)});
    }
    if (lookAt == Looks.end()) Looks.push_back(look);
    Edges.push_back(edge);
}

double LineWidthOf(std::string_view text) {
    double width = 1;
    // The whole text must be consumed, so "2px" gives 1, as do an empty text and "-3". NaN fails
    // the `width >= 0` test.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    // "inf" reads as a number, but no output can draw it.
    return error == std::errc() && stop == text.data() + text.size() && width >= 0 &&
                   std::isfinite(width)
               ? width
               : 1;
}

NodeKind NodeKindOfName(std::string_view name) {
    if (name.starts_with(kUserPrefix)) return NodeKind::User;
    if (name.starts_with(kItemPrefix)) return NodeKind::Item;
    return NodeKind::Other;
}

EdgeKind EdgeKindOf(double lineWidth, NodeKind source, NodeKind target) {
    // Tested before the ends, so a joining edge between two users does not count as a similarity
    // edge.
    if (lineWidth == kJoiningEdgeWidth) return EdgeKind::Joining;
    if (source == NodeKind::User && target == NodeKind::User) return EdgeKind::AmongUsers;
    if (source == NodeKind::Item && target == NodeKind::Item) return EdgeKind::AmongItems;
    if ((source == NodeKind::User && target == NodeKind::Item) ||
        (source == NodeKind::Item && target == NodeKind::User)) {
        return EdgeKind::UserItem;
    }
    // Reached when at least one end is neither user nor item.
    return EdgeKind::Other;
}

std::string_view NodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::User:
            return "user";
        case NodeKind::Item:
            return "item";
        case NodeKind::Other:
            break;
    }
    // Placed after the switch, so a value outside the enumerators also gets a name.
    return "other";
}

std::string_view EdgeKindName(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::AmongUsers:
            return "among-users";
        case EdgeKind::AmongItems:
            return "among-items";
        case EdgeKind::UserItem:
            return "user-item";
        case EdgeKind::Joining:
            return "joining";
        case EdgeKind::Other:
            break;
    }
    return "other";
}

}  // namespace orbitrelle
