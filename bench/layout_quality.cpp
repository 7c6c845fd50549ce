// How well a layout shows a graph document of orbitrelle, for the viewer's layout and for
// Graphviz's sfdp as the viewer used it before (same edges, same overlap settings), side by side:
//   seconds          the layout's wall time
//   neighbours       for each node with similarity edges, the share of its similarity neighbours
//                    among its k nearest nodes in the plane (k its number of them), averaged:
//                    higher is better
//   stretch          the mean length of a similarity edge over the mean distance from a node to
//                    its nearest: lower is better
//   within/between   the mean length of similarity edges within a group of similar nodes
//                    (view/Communities) over the mean length of those between groups: lower is
//                    better
//   overlaps         pairs of node boxes that overlap by more than a point on both axes
//   area/node        the canvas's square points for each node
// and, given the planted groups of the nodes (the side file bench/generate_lists.py and
// bench/make_layout_graph.py write), for users and for items:
//   purity           the share of a node's 10 nearest nodes of its kind in the plane that are in
//                    its planted group, averaged over the nodes of the kind with a group; chance
//                    is the share of a node's group among the others of its kind, averaged
//
//   layout_quality GRAPH.xml [force|sfdp|sfdp-all|both] [--groups FILE]
// sfdp-all lays out every user-item edge with sfdp, where sfdp takes the viewer's few of each node.
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "view/grouping/Communities.h"
#include "view/layout/GraphLayout.h"
#include "view/layout/LayoutEdges.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

char* Text(const char* text) { return const_cast<char*>(text); }

// The viewer's layout before its own: sfdp (neato up to 400 nodes) on the same edges, nodes
// sized to their labels, overlaps removed (above 5,000 nodes, twenty rounds from a wider start).
GraphPlacement GraphvizLayout(const ViewGraph& graph, bool allEdges) {
    GVC_t* context = gvContext();
    agseterr(AGMAX);
    Agraph_t* g = agopen(Text("view"), Agundirected, nullptr);
    agattr(g, AGNODE, Text("shape"), Text("ellipse"));
    agattr(g, AGNODE, Text("fontname"), Text("DejaVu Sans"));
    agattr(g, AGNODE, Text("fontsize"), Text("10"));
    agattr(g, AGNODE, Text("margin"), Text("0.06,0.03"));
    agattr(g, AGNODE, Text("width"), Text("0.3"));
    agattr(g, AGNODE, Text("height"), Text("0.25"));
    Agsym_t* label = agattr(g, AGNODE, Text("label"), Text(""));
    std::vector<Agnode_t*> nodes;
    std::string text;
    for (const ViewNode& node : graph.Nodes) {
        text = 'n' + std::to_string(nodes.size());
        Agnode_t* n = agnode(g, text.data(), 1);
        text = node.Label;
        agxset(n, label, text.data());
        nodes.push_back(n);
    }
    const std::vector<bool> laidOut = allEdges ? std::vector<bool>(graph.Edges.size(), true)
                                               : EdgesForLayout(graph, kUserItemEdgesPerNode);
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        if (!laidOut[e]) continue;
        const ViewEdge& edge = graph.Edges[e];
        agedge(g, nodes[static_cast<std::size_t>(edge.Source)],
               nodes[static_cast<std::size_t>(edge.Target)], nullptr, 1);
    }
    agattr(g, AGRAPH, Text("quadtree"), Text("fast"));
    if (graph.Nodes.size() <= 5000) {
        agattr(g, AGRAPH, Text("overlap"), Text("prism"));
    } else {
        agattr(g, AGRAPH, Text("overlap"), Text("prism20"));
        agattr(g, AGRAPH, Text("overlap_scaling"), Text("-8"));
    }
    gvLayout(context, g, graph.Nodes.size() <= 400 ? "neato" : "sfdp");
    const boxf bb = GD_bb(g);
    GraphPlacement placement;
    placement.Width = bb.UR.x - bb.LL.x;
    placement.Height = bb.UR.y - bb.LL.y;
    for (Agnode_t* n : nodes) {
        placement.Boxes.push_back({.X = ND_coord(n).x - bb.LL.x,
                                   .Y = bb.UR.y - ND_coord(n).y,
                                   .Width = ND_width(n) * 72,
                                   .Height = ND_height(n) * 72});
    }
    gvFreeLayout(context, g);
    agclose(g);
    gvFreeContext(context);
    return placement;
}

bool IsSimilarity(const ViewEdge& edge) {
    return edge.Kind == EdgeKind::AmongUsers || edge.Kind == EdgeKind::AmongItems;
}

// The nodes in a grid of about one a cell, to find each node's nearest ones.
class TGrid {
  public:
    explicit TGrid(const GraphPlacement& placement) : FBoxes(placement.Boxes) {
        const double n = std::max<double>(1, static_cast<double>(FBoxes.size()));
        FCell = std::max(1e-9, std::sqrt(placement.Width * placement.Height / n));
        FColumns = static_cast<long>(placement.Width / FCell) + 1;
        FRows = static_cast<long>(placement.Height / FCell) + 1;
        FStart.assign(static_cast<std::size_t>(FColumns * FRows) + 1, 0);
        for (const NodeBox& box : FBoxes) ++FStart[CellOf(box) + 1];
        for (std::size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
        FNodes.resize(FBoxes.size());
        std::vector<std::size_t> cursor(FStart.begin(), FStart.end() - 1);
        for (std::size_t i = 0; i < FBoxes.size(); ++i) FNodes[cursor[CellOf(FBoxes[i])]++] = i;
    }

    // The k nodes nearest to node i (itself not among them), nearest first.
    std::vector<std::size_t> Nearest(std::size_t i, std::size_t k) const {
        const NodeBox& at = FBoxes[i];
        const long cx = Column(at.X);
        const long cy = Row(at.Y);
        std::vector<std::pair<double, std::size_t>> found;
        for (long ring = 0;; ++ring) {
            for (long y = cy - ring; y <= cy + ring; ++y) {
                for (long x = cx - ring; x <= cx + ring; ++x) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                    if (x < 0 || y < 0 || x >= FColumns || y >= FRows) continue;
                    const auto c = static_cast<std::size_t>(y * FColumns + x);
                    for (std::size_t s = FStart[c]; s < FStart[c + 1]; ++s) {
                        const std::size_t j = FNodes[s];
                        if (j == i) continue;
                        found.emplace_back(std::hypot(FBoxes[j].X - at.X, FBoxes[j].Y - at.Y), j);
                    }
                }
            }
            // Every node within ring cells' distance is in: enough once the k-th is nearer.
            std::sort(found.begin(), found.end());
            const bool all = ring > std::max({cx, cy, FColumns - cx, FRows - cy});
            if (all ||
                (found.size() >= k && found[k - 1].first <= static_cast<double>(ring) * FCell)) {
                found.resize(std::min(found.size(), k));
                std::vector<std::size_t> nodes;
                for (const auto& [distance, j] : found) nodes.push_back(j);
                return nodes;
            }
        }
    }

  private:
    long Column(double x) const {
        return std::clamp(static_cast<long>(x / FCell), 0L, FColumns - 1);
    }
    long Row(double y) const { return std::clamp(static_cast<long>(y / FCell), 0L, FRows - 1); }
    std::size_t CellOf(const NodeBox& box) const {
        return static_cast<std::size_t>(Row(box.Y) * FColumns + Column(box.X));
    }

    const std::vector<NodeBox>& FBoxes;
    double FCell = 1;
    long FColumns = 1;
    long FRows = 1;
    std::vector<std::size_t> FStart;
    std::vector<std::size_t> FNodes;
};

// The planted group of each node, -1 for none: read from lines "user LABEL GROUP" and
// "item LABEL GROUP", a node found by its kind and label.
std::vector<int> PlantedGroups(const ViewGraph& graph, const char* path) {
    std::map<std::pair<NodeKind, std::string>, int> byLabel;
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::string kind;
    std::string label;
    int group = 0;
    while (in >> kind >> label >> group) {
        byLabel[{kind == "user" ? NodeKind::User : NodeKind::Item, label}] = group;
    }
    std::vector<int> planted(graph.Nodes.size(), -1);
    std::size_t found = 0;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const auto at = byLabel.find({graph.Nodes[i].Kind, graph.Nodes[i].Label});
        if (at != byLabel.end()) {
            planted[i] = at->second;
            ++found;
        }
    }
    std::printf("%zu of %zu nodes with a planted group\n", found, graph.Nodes.size());
    return planted;
}

struct TPurity {
    double Share = 0;
    double Chance = 0;
};

// The 10-nearest purity of the nodes of one kind with a planted group, and its chance.
TPurity PurityOf(const ViewGraph& graph, const GraphPlacement& placement,
                 const std::vector<int>& planted, NodeKind kind) {
    constexpr std::size_t kNearest = 10;
    GraphPlacement mine;
    std::vector<int> group;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        if (graph.Nodes[i].Kind != kind || planted[i] < 0) continue;
        mine.Boxes.push_back(placement.Boxes[i]);
        group.push_back(planted[i]);
    }
    mine.Width = placement.Width;
    mine.Height = placement.Height;
    const std::size_t n = group.size();
    if (n <= kNearest) return {};
    std::map<int, std::size_t> size;
    for (const int g : group) ++size[g];
    const TGrid grid(mine);
    TPurity purity;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t hits = 0;
        for (const std::size_t j : grid.Nearest(i, kNearest)) hits += group[j] == group[i];
        purity.Share += static_cast<double>(hits) / kNearest;
        purity.Chance += static_cast<double>(size[group[i]] - 1) / static_cast<double>(n - 1);
    }
    purity.Share /= static_cast<double>(n);
    purity.Chance /= static_cast<double>(n);
    return purity;
}

void Report(const char* name, double seconds, const ViewGraph& graph,
            const GraphPlacement& placement, const std::vector<int>& planted) {
    std::vector<std::vector<std::size_t>> similar(graph.Nodes.size());
    double within = 0;
    double between = 0;
    std::size_t withinCount = 0;
    std::size_t betweenCount = 0;
    for (const ViewEdge& edge : graph.Edges) {
        if (!IsSimilarity(edge) || edge.Source == edge.Target) continue;
        const auto s = static_cast<std::size_t>(edge.Source);
        const auto t = static_cast<std::size_t>(edge.Target);
        similar[s].push_back(t);
        similar[t].push_back(s);
        const double length = std::hypot(placement.Boxes[s].X - placement.Boxes[t].X,
                                         placement.Boxes[s].Y - placement.Boxes[t].Y);
        if (graph.Nodes[s].Community == graph.Nodes[t].Community) {
            within += length;
            ++withinCount;
        } else {
            between += length;
            ++betweenCount;
        }
    }
    const TGrid grid(placement);
    // Stretch: the mean length of a similarity edge over the mean distance from a node to its
    // nearest, so that a drawing's scale does not count.
    double nearest = 0;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        for (const std::size_t j : grid.Nearest(i, 1)) {
            nearest += std::hypot(placement.Boxes[j].X - placement.Boxes[i].X,
                                  placement.Boxes[j].Y - placement.Boxes[i].Y);
        }
    }
    nearest /= std::max<double>(1, static_cast<double>(graph.Nodes.size()));
    const double stretch =
        withinCount + betweenCount
            ? (within + between) / static_cast<double>(withinCount + betweenCount) / nearest
            : 0.0;
    double share = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        std::vector<std::size_t>& mine = similar[i];
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        if (mine.empty()) continue;
        std::size_t hits = 0;
        for (const std::size_t j : grid.Nearest(i, mine.size())) {
            if (std::binary_search(mine.begin(), mine.end(), j)) ++hits;
        }
        share += static_cast<double>(hits) / static_cast<double>(mine.size());
        ++counted;
    }
    std::size_t overlaps = 0;
    {
        // Pairs whose boxes overlap by more than a point on both axes, by a sweep along x.
        std::vector<std::size_t> order(placement.Boxes.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        const auto& b = placement.Boxes;
        std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) {
            return b[p].X - b[p].Width / 2 < b[q].X - b[q].Width / 2;
        });
        double widest = 0;
        for (const NodeBox& box : b) widest = std::max(widest, box.Width);
        for (std::size_t a = 0; a < order.size(); ++a) {
            const NodeBox& p = b[order[a]];
            for (std::size_t c = a + 1; c < order.size(); ++c) {
                const NodeBox& q = b[order[c]];
                if (q.X - q.Width / 2 > p.X + p.Width / 2) break;
                if (std::abs(p.X - q.X) < (p.Width + q.Width) / 2 - 1 &&
                    std::abs(p.Y - q.Y) < (p.Height + q.Height) / 2 - 1) {
                    ++overlaps;
                }
            }
        }
    }
    std::printf("%-8s %8.2f %11.3f %8.2f %15.3f %9zu %10.0f", name, seconds,
                counted ? share / static_cast<double>(counted) : 0.0, stretch,
                withinCount && betweenCount ? (within / static_cast<double>(withinCount)) /
                                                  (between / static_cast<double>(betweenCount))
                                            : 0.0,
                overlaps,
                placement.Width * placement.Height /
                    std::max<double>(1, static_cast<double>(graph.Nodes.size())));
    if (!planted.empty()) {
        for (const NodeKind kind : {NodeKind::User, NodeKind::Item}) {
            const TPurity purity = PurityOf(graph, placement, planted, kind);
            std::printf(" %7.3f %7.3f", purity.Share, purity.Chance);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

template <typename Layout>
void Measure(const char* name, const ViewGraph& graph, const std::vector<int>& planted,
             Layout layout) {
    const auto start = std::chrono::steady_clock::now();
    const GraphPlacement placement = layout(graph);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Report(name, took.count(), graph, placement, planted);
}

}  // namespace
}  // namespace orbitrelle

int main(int argc, char** argv) {
    using namespace orbitrelle;
    std::string which = "both";
    const char* groups = nullptr;
    const char* path = nullptr;
    bool bad = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--groups" && a + 1 < argc) {
            groups = argv[++a];
        } else if (path == nullptr) {
            path = argv[a];
        } else if (arg == "force" || arg == "sfdp" || arg == "sfdp-all" || arg == "both") {
            which = arg;
        } else {
            bad = true;
        }
    }
    if (bad || path == nullptr) {
        std::fprintf(
            stderr, "usage: layout_quality GRAPH.xml [force|sfdp|sfdp-all|both] [--groups FILE]\n");
        return 1;
    }
    ViewGraph graph = ReadGraphXmlFile(path);
    FindCommunities(graph);
    std::printf("%zu nodes, %zu edges\n", graph.Nodes.size(), graph.Edges.size());
    const std::vector<int> planted = groups ? PlantedGroups(graph, groups) : std::vector<int>{};
    std::printf("%-8s %8s %11s %8s %15s %9s %10s", "layout", "seconds", "neighbours", "stretch",
                "within/between", "overlaps", "area/node");
    if (!planted.empty()) std::printf(" %7s %7s %7s %7s", "users", "chance", "items", "chance");
    std::printf("\n");
    if (which == "force" || which == "both")
        Measure("force", graph, planted, [](const ViewGraph& g) { return LayOutGraph(g); });
    if (which == "sfdp" || which == "both") {
        Measure("sfdp", graph, planted,
                [](const ViewGraph& g) { return GraphvizLayout(g, false); });
    }
    if (which == "sfdp-all") {
        Measure("sfdp-all", graph, planted,
                [](const ViewGraph& g) { return GraphvizLayout(g, true); });
    }
    return 0;
}
