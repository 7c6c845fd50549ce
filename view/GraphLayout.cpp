#include "view/GraphLayout.h"

#include <graphviz/gvc.h>

#include <cmath>
#include <vector>

#include "view/GraphvizGraph.h"
#include "view/LayoutEdges.h"

namespace orbitrelle {

namespace {

constexpr double kMarginPoints = 8;
constexpr double kPointsPerInch = 72;

}  // namespace

GraphPlacement LayOutGraph(const ViewGraph& graph) {
    TGraphvizGraph g(graph);
    const std::vector<bool> laidOut = EdgesForLayout(graph, kUserItemEdgesPerNode);
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        if (!laidOut[e]) continue;
        const ViewEdge& edge = graph.Edges[e];
        g.AddEdge(edge.Source, edge.Target);
    }
    // A coarser approximation of the far forces: a third of the time, the same picture.
    g.Declare(AGRAPH, "quadtree", "fast");
    if (graph.Nodes.size() <= kFullOverlapRemovalUpTo) {
        g.Declare(AGRAPH, "overlap", "prism");
    } else {
        // Full overlap removal takes ten seconds at 10,000 nodes; twenty rounds from a wider
        // start leave a few slight overlaps in a third of the time.
        g.Declare(AGRAPH, "overlap", "prism20");
        g.Declare(AGRAPH, "overlap_scaling", "-8");
    }
    g.LayOut(LayoutEngineFor(graph.Nodes.size()));

    // The last bits of a layout differ from run to run (Graphviz orders some of its sums by
    // address); a thousandth of a point, far below what is drawn, keeps every output the same.
    const auto rounded = [](double points) { return std::round(points * 1000) / 1000; };
    const boxf bb = GD_bb(g.Graph());
    GraphPlacement placement;
    placement.Width = rounded(bb.UR.x - bb.LL.x + 2 * kMarginPoints);
    placement.Height = rounded(bb.UR.y - bb.LL.y + 2 * kMarginPoints);
    placement.Boxes.reserve(g.Nodes().size());
    for (Agnode_t* n : g.Nodes()) {
        placement.Boxes.push_back({.X = rounded(ND_coord(n).x - bb.LL.x + kMarginPoints),
                                   .Y = rounded(bb.UR.y - ND_coord(n).y + kMarginPoints),
                                   .Width = rounded(ND_width(n) * kPointsPerInch),
                                   .Height = rounded(ND_height(n) * kPointsPerInch)});
    }
    return placement;
}

}  // namespace orbitrelle
