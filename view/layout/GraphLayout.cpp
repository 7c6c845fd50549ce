#include "view/layout/GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "view/layout/BoundingBox.h"
#include "view/layout/ForceLayout.h"
#include "view/layout/LayoutEdges.h"
#include "view/layout/NodeSize.h"
#include "view/layout/OverlapRemoval.h"

namespace orbitrelle {

namespace {

constexpr double kMarginPoints = 8;
// The pulls of edges that do not show likeness, against 1 for a similarity edge.
constexpr double kUserItemPull = 0.1;
constexpr double kJoiningPull = 0.5;
constexpr double kSimilarityPull = 1;
// The pull of a rated node to its rating group's centre, for a node without similarity edges.
constexpr double kRatingGroupPull = 3;
// The usual distance between a node and its nearest, the least room between two nodes, and the
// rounds spent on keeping nodes apart.
constexpr double kNearestPoints = 50;
constexpr double kGapPoints = 2;
constexpr int kOverlapRounds = 300;
// Rows left empty between the drawing and the nodes without an edge.
constexpr double kMarginRows = 2;

// How strongly an edge of each kind pulls its ends together: similar nodes most; a user and
// an item it rated less, so that the groups of similar nodes show.
double PullOf(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::UserItem:
            return kUserItemPull;
        case EdgeKind::Joining:
            return kJoiningPull;
        default:
            return kSimilarityPull;
    }
}

// The scale that puts the usual linked node kNearestPoints from its nearest neighbour: the
// median of those distances, each found in a grid of about one node a cell among the nodes of
// its own and the eight cells around (none there: the node is passed over).
double PointsPerUnit(const std::vector<LayoutPoint>& points, const std::vector<bool>& linked) {
    std::vector<LayoutPoint> at;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (linked[i]) at.push_back(points[i]);
    }
    if (at.size() < 2) return 1;
    const BoundingBox bounds = BoundingBoxOf(at);
    const double n = static_cast<double>(at.size());
    const double cell = std::max(std::sqrt(bounds.Width() * bounds.Height() / n),
                                 std::max(bounds.Width(), bounds.Height()) / n) +
                        std::numeric_limits<double>::min();
    const auto columns = static_cast<std::size_t>(bounds.Width() / cell) + 1;
    const auto rows = static_cast<std::size_t>(bounds.Height() / cell) + 1;
    const auto column = [&](const LayoutPoint& p) {
        return std::min(columns - 1, static_cast<std::size_t>((p.X - bounds.MinX) / cell));
    };
    const auto row = [&](const LayoutPoint& p) {
        return std::min(rows - 1, static_cast<std::size_t>((p.Y - bounds.MinY) / cell));
    };
    std::vector<std::size_t> start(columns * rows + 1, 0);
    for (const LayoutPoint& p : at) ++start[row(p) * columns + column(p) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<std::size_t> inCell(at.size());
    {
        std::vector<std::size_t> cursor(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < at.size(); ++i)
            inCell[cursor[row(at[i]) * columns + column(at[i])]++] = i;
    }
    std::vector<double> nearest;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::size_t cx = column(at[i]);
        const std::size_t cy = row(at[i]);
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t y = cy > 0 ? cy - 1 : 0; y <= std::min(rows - 1, cy + 1); ++y) {
            for (std::size_t x = cx > 0 ? cx - 1 : 0; x <= std::min(columns - 1, cx + 1); ++x) {
                const std::size_t c = y * columns + x;
                for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
                    const LayoutPoint& q = at[inCell[k]];
                    if (inCell[k] == i) continue;
                    best = std::min(best, std::hypot(q.X - at[i].X, q.Y - at[i].Y));
                }
            }
        }
        if (best > 0 && best < std::numeric_limits<double>::infinity()) nearest.push_back(best);
    }
    if (nearest.empty()) return 1;
    const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    return kNearestPoints / *middle;
}

// Nodes without an edge in rows under the drawing, users first, then items, then the others,
// each in document order, the rows as wide as the drawing or as the nodes need to make a block
// about half again as wide as high. drawn: the boxes of the linked nodes.
void PlaceInMargin(const ViewGraph& graph, const std::vector<bool>& linked,
                   std::span<const NodeBox> drawn, std::vector<NodeBox>& boxes) {
    const BoundingBox bounds = BoundingBoxOf(drawn);
    double area = 0;
    double rowHeight = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NodeBox& box = boxes[i];
        if (!linked[i]) {
            area += (box.Width + kGapPoints) * (box.Height + kGapPoints);
            rowHeight = std::max(rowHeight, box.Height + kGapPoints);
        }
    }
    if (area == 0) return;
    const double rowWidth = std::max(bounds.Width(), std::sqrt(area * 1.5));
    double x = bounds.MinX;
    double y = drawn.empty() ? 0 : bounds.MaxY + kMarginRows * rowHeight;
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item, NodeKind::Other}) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (linked[i] || graph.Nodes[i].Kind != kind) continue;
            NodeBox& box = boxes[i];
            if (x > bounds.MinX && x + box.Width > bounds.MinX + rowWidth) {
                x = bounds.MinX;
                y += rowHeight;
            }
            box.X = x + box.Width / 2;
            box.Y = y + rowHeight / 2;
            x += box.Width + kGapPoints;
        }
    }
}

// Ties each node with a group found on the ratings (ViewNode::RatingCommunity) to a centre of
// that group: hidden nodes past the graph's, from firstCentre on, one for each group number (a
// number no node holds leaves its centre without an edge, out of the layout). Returns the number
// of centres. The layout takes only a few of a node's user-item edges, but the groups are found
// on all of them: through its centre every member is held to its group's region by its ratings
// as a whole, so that users of one taste stand together even where no similarity edge joins
// them, and an item stands with those who rate it. The tie is weaker the more similarity edges
// the node has, so that they keep shaping the region within.
std::size_t AddRatingGroupCentres(const ViewGraph& graph, std::size_t firstCentre,
                                  std::vector<LayoutEdge>& edges) {
    std::vector<double> similar(graph.Nodes.size(), 0);
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Source == edge.Target ||
            (edge.Kind != EdgeKind::AmongUsers && edge.Kind != EdgeKind::AmongItems)) {
            continue;
        }
        similar[edge.Source] += kSimilarityPull;
        similar[edge.Target] += kSimilarityPull;
    }
    // Users' and items' groups never share a number (GroupNumbers): a centre for each number.
    int centres = 0;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i) {
        const ViewNode& node = graph.Nodes[i];
        if (node.RatingCommunity < 0 || node.Kind == NodeKind::Other) continue;
        centres = std::max(centres, node.RatingCommunity + 1);
        edges.push_back({static_cast<int>(i), static_cast<int>(firstCentre) + node.RatingCommunity,
                         kRatingGroupPull / (1 + similar[i])});
    }
    return static_cast<std::size_t>(centres);
}

}  // namespace

GraphPlacement LayOutGraph(const ViewGraph& graph, const std::function<void()>& stopIfAsked) {
    const std::size_t n = graph.Nodes.size();
    const std::vector<bool> laidOut = EdgesForLayout(graph, kUserItemEdgesPerNode);
    std::vector<LayoutEdge> edges;
    std::vector<bool> linked(n, false);
    for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
        const ViewEdge& edge = graph.Edges[e];
        if (!laidOut[e] || edge.Source == edge.Target) continue;
        edges.push_back(
            {static_cast<int>(edge.Source), static_cast<int>(edge.Target), PullOf(edge.Kind)});
        linked[edge.Source] = true;
        linked[edge.Target] = true;
    }
    const std::size_t centres = AddRatingGroupCentres(graph, n, edges);
    std::vector<LayoutPoint> points = ForceLayout(n + centres, edges, stopIfAsked);
    points.resize(n);

    GraphPlacement placement;
    placement.Boxes.reserve(n);
    for (const ViewNode& node : graph.Nodes) placement.Boxes.push_back(NodeSizeFor(node.Label));
    const double scale = PointsPerUnit(points, linked);
    std::vector<NodeBox> drawn;
    std::vector<std::size_t> unlinked;
    for (std::size_t i = 0; i < n; ++i) {
        if (!linked[i]) continue;
        NodeBox box = placement.Boxes[i];
        box.X = points[i].X * scale;
        box.Y = points[i].Y * scale;
        drawn.push_back(box);
    }
    RemoveOverlaps(drawn, kGapPoints, kOverlapRounds, stopIfAsked);
    for (std::size_t i = 0, k = 0; i < n; ++i) {
        if (linked[i]) placement.Boxes[i] = drawn[k++];
    }
    PlaceInMargin(graph, linked, drawn, placement.Boxes);

    const BoundingBox bounds = BoundingBoxOf(placement.Boxes);
    for (NodeBox& box : placement.Boxes) {
        box.X += kMarginPoints - bounds.MinX;
        box.Y += kMarginPoints - bounds.MinY;
    }
    placement.Width = bounds.Width() + 2 * kMarginPoints;
    placement.Height = bounds.Height() + 2 * kMarginPoints;
    return placement;
}

}  // namespace orbitrelle
