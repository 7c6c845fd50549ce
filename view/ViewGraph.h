#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrelle {

// Users are the main program's row_ nodes, items its column_ nodes; a document from elsewhere
// may hold nodes of neither kind.
enum class NodeKind { User, Item, Other };

// Joining edges (line width 0) only hold a kind's graph together: they shape the layout but are
// never drawn.
enum class EdgeKind { AmongUsers, AmongItems, UserItem, Joining, Other };

// Every member has an initializer, so designated initializers may leave any out.
struct ViewNode {
    std::string Name{};
    std::string Label{};
    std::string LineColour{};
    std::string FillColour{};
    std::string Image{};
    NodeKind Kind = NodeKind::Other;
    // The group of similar nodes it falls in among the nodes of its kind, found on the
    // similarity edges: 0 the largest group, 1 the next; -1 before grouping or for none.
    int Community = -1;
};

struct ViewEdge {
    int Source = 0;  // index into ViewGraph::Nodes
    int Target = 0;
    std::string Label{};
    std::string LineStyle{};
    std::string Colour{};
    double LineWidth = 1;
    EdgeKind Kind = EdgeKind::Other;
};

// One GraphXML graph, nodes in document order, edges in document order.
struct ViewGraph {
    std::string Id{};
    std::vector<ViewNode> Nodes;
    std::vector<ViewEdge> Edges;
    // Similarity edges of the document that were not kept, the weakest first, because the
    // document holds more edges than a page can draw; 0 when every edge was kept.
    std::size_t LeftOutEdges = 0;
};

// The kind of a node by its name's prefix (row_ users, column_ items).
NodeKind NodeKindOfName(std::string_view name);

// The kind of an edge by its line width and the kinds of its ends.
EdgeKind EdgeKindOf(double lineWidth, NodeKind source, NodeKind target);

// Lower-case names used as CSS classes and GraphML values: "user", "among-users", ...
std::string_view NodeKindName(NodeKind kind);
std::string_view EdgeKindName(EdgeKind kind);

}  // namespace orbitrelle
