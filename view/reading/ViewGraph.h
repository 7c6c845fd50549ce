#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrelle {

// Users are the main program's row_ nodes, items its column_ nodes; a document from elsewhere
// may hold nodes of neither kind.
enum class NodeKind : std::uint8_t { User, Item, Other };

// Joining edges (line width 0) only hold a kind's graph together: they shape the layout but are
// never drawn.
enum class EdgeKind : std::uint8_t { AmongUsers, AmongItems, UserItem, Joining, Other };

// The kinds of edge that are drawn, in the order the page holds them (the similarity edges first)
// and lists them in its panel.
inline constexpr std::array kDrawnEdgeKinds = {EdgeKind::AmongUsers, EdgeKind::AmongItems,
                                               EdgeKind::UserItem, EdgeKind::Other};

// Up to this many user-item edges the page and the pictures draw them and the layout uses them
// all; above, they start hidden and the layout takes a few of each node's.
inline constexpr std::size_t kAllUserItemEdgesUpTo = 20000;

// Every member has an initializer, so designated initializers may leave any out.
struct ViewNode {
    std::string Name{};
    std::string Label{};
    std::string LineColour{};
    std::string FillColour{};
    std::string Image{};
    // Its data reference; orbitrelle --lists gives a node labelled by a label file its id there.
    std::string Reference{};
    NodeKind Kind = NodeKind::Other;
    // The group of similar nodes it falls in among the nodes of its kind, found on the
    // similarity edges, numbered as GroupNumbers says; kNoGroup before grouping or for none.
    int Community = -1;
    // Its group found on the user-item edges, numbered in the same way (users' and items'
    // groups apart): every node with a user-item edge has one, kNoGroup the others.
    int RatingCommunity = -1;
};

// The group number of a node in no group, in the page, the pictures and GraphML alike.
inline constexpr int kNoGroup = -1;

// How one grouping numbers its groups, the same numbers in the page, the pictures and GraphML:
// users' groups 1 .. Users, the largest first, then items' groups Users + 1 .. Users + Items, the
// largest first, so that a user group and an item group never share a number. Of each kind, the
// first Coloured groups hold at least 1 % of the kind's nodes each and take a colour of their own
// (view/looks/GroupPalette.h); the legends list them one by one and the others as smaller
// groups.
struct GroupNumbers {
    std::array<int, 2> Count{};     // groups of users, of items
    std::array<int, 2> Coloured{};  // of them, those with a colour of their own

    static std::size_t Side(NodeKind kind) { return kind == NodeKind::Item ? 1 : 0; }
    int First(NodeKind kind) const { return kind == NodeKind::Item ? Count[0] + 1 : 1; }
    // The group's place among the groups of its kind, 0 the largest; -1 for no group.
    int RankOf(NodeKind kind, int group) const { return group < 0 ? -1 : group - First(kind); }
    bool operator==(const GroupNumbers&) const = default;
};

// How the document draws an edge: empty texts where it says nothing.
struct EdgeLook {
    std::string LineStyle{};
    std::string Colour{};
    double LineWidth = 1;
    bool operator==(const EdgeLook&) const = default;
};

// An edge's label text and the number it holds (EdgeWeightOf), read once for all the edges
// that share it.
struct EdgeLabel {
    std::string Text{};
    std::optional<double> Weight{};
};

// A few numbers an edge, however many edges share a label or a look: a document of tens of
// millions of edges fits in memory.
struct ViewEdge {
    std::uint32_t Source = 0;  // index into ViewGraph::Nodes
    std::uint32_t Target = 0;
    std::uint32_t Label = 0;  // index into ViewGraph::Labels
    std::uint32_t Look = 0;   // index into ViewGraph::Looks
    EdgeKind Kind = EdgeKind::Other;
};

// One GraphXML graph, nodes in document order, edges in document order.
struct ViewGraph {
    std::string Id{};
    std::vector<ViewNode> Nodes{};
    std::vector<ViewEdge> Edges{};
    // The distinct labels and looks of the edges; the first of each is the empty label and the
    // look of no style, no colour and width 1, so an edge left at its defaults has them.
    std::vector<EdgeLabel> Labels{EdgeLabel{}};
    std::vector<EdgeLook> Looks{EdgeLook{}};
    // Similarity edges of the document that were not kept, the weakest first, because the
    // document holds more edges than a page can draw; 0 when every edge was kept.
    std::size_t LeftOutEdges = 0;
    // Per node, how many of those left-out edges are its own, so that its degree can still say
    // all of its edges; empty when none was left out.
    std::vector<std::uint32_t> LeftOutAtNodes{};
    // User-item edges of the graph that its picture (PictureOf) does not draw.
    std::size_t LeftOutUserItemEdges = 0;
    // How ViewNode::Community and ViewNode::RatingCommunity number their groups.
    GroupNumbers Groups{};
    GroupNumbers RatingGroups{};

    const std::string& LabelOf(const ViewEdge& edge) const { return Labels[edge.Label].Text; }
    std::optional<double> WeightOf(const ViewEdge& edge) const { return Labels[edge.Label].Weight; }
    const EdgeLook& LookOf(const ViewEdge& edge) const { return Looks[edge.Look]; }

    // Appends an edge, its label and look looked up among those there or added. The look-up
    // goes through every label and look, which suits graphs made by hand; the reader keeps
    // tables of its own.
    void AddEdge(std::uint32_t source, std::uint32_t target, std::string_view label, EdgeKind kind,
                 const EdgeLook& look = {});
};

// The kind of a node by its name's prefix (row_ users, column_ items).
NodeKind NodeKindOfName(std::string_view name);

// An edge's line width as the document's text gives it: 1 for a text that is not wholly a finite
// number of 0 or more, since no output can draw it.
double LineWidthOf(std::string_view text);

// The kind of an edge by its line width and the kinds of its ends.
EdgeKind EdgeKindOf(double lineWidth, NodeKind source, NodeKind target);

// Lower-case names used as CSS classes and GraphML values: "user", "among-users", ...
std::string_view NodeKindName(NodeKind kind);
std::string_view EdgeKindName(EdgeKind kind);

}  // namespace orbitrelle
