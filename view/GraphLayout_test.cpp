/*
 * Runs LayOutGraph on a small graph read from XML and on a built one of 3030 nodes, then checks
 * the boxes it returns. Boxes are given by centre and size, so every edge of a box is worked out
 * as the centre plus or minus half the size. ExpectRows takes the node order that a test works out
 * for itself and compares neighbours in it, which checks the order and the row breaks together.
 */
#include "view/GraphLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testing/FolderFiles.h"
#include "view/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using testing_support::ReadBytes;

TEST(GraphLayout, PlacesEveryNodeOnTheCanvasWithoutOverlaps) {
    ViewGraph graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
    graph.Nodes[2].Label = "a label much longer than the others";
    const GraphPlacement placement = LayOutGraph(graph);

    ASSERT_EQ(placement.Boxes.size(), graph.Nodes.size());
    for (std::size_t i = 0; i < placement.Boxes.size(); ++i) {
        const NodeBox& box = placement.Boxes[i];
        EXPECT_GE(box.X - box.Width / 2, 0) << i;
        EXPECT_GE(box.Y - box.Height / 2, 0) << i;
        EXPECT_LE(box.X + box.Width / 2, placement.Width) << i;
        EXPECT_LE(box.Y + box.Height / 2, placement.Height) << i;
        EXPECT_GT(box.Height, 10) << i;
        for (std::size_t j = 0; j < i; ++j) {
            const NodeBox& other = placement.Boxes[j];
            // Ellipses that overlap have centres closer than their half-axes on some axis.
            const bool apartX = std::abs(box.X - other.X) >= (box.Width + other.Width) / 2 - 1;
            const bool apartY = std::abs(box.Y - other.Y) >= (box.Height + other.Height) / 2 - 1;
            EXPECT_TRUE(apartX || apartY) << i << " overlaps " << j;
        }
    }
    // Each node is sized to its label.
    EXPECT_GT(placement.Boxes[2].Width, 2 * placement.Boxes[0].Width);
}

// Checks that the nodes, in order, read as rows left to right, each row under the last.
void ExpectRows(const GraphPlacement& placement, const std::vector<std::size_t>& order) {
    for (std::size_t k = 1; k < order.size(); ++k) {
        const NodeBox& last = placement.Boxes[order[k - 1]];
        const NodeBox& box = placement.Boxes[order[k]];
        // Exact comparison works here: the boxes of a row get their Y from the same sum whatever
        // their heights, and the margin shifts them all alike.
        if (box.Y == last.Y) {
            EXPECT_GE(box.X - box.Width / 2, last.X + last.Width / 2) << order[k];
        } else {
            EXPECT_GE(box.Y - box.Height / 2, last.Y + last.Height / 2) << order[k];
            // Holds only where rows have several boxes, since a row's first box is compared with
            // the last one of the row before.
            EXPECT_LT(box.X, last.X) << order[k];
        }
    }
}

TEST(GraphLayout, PutsNodesWithoutAnEdgeInRowsUnderTheDrawing) {
    // 30 users linked in a ring, then unlinked: items, users, nodes of neither kind, mixed.
    ViewGraph graph;
    for (int i = 0; i < 30; ++i) graph.Nodes.push_back({.Label = "U", .Kind = NodeKind::User});
    for (std::uint32_t i = 0; i < 30; ++i) graph.AddEdge(i, (i + 1) % 30, "", EdgeKind::AmongUsers);
    for (int i = 0; i < 3000; ++i) {
        // Multiples of 7 are Other, even or odd; of the rest, odd numbers are users and even ones
        // items: 0 Other, 1 User, 2 Item, 14 Other.
        const NodeKind kind = i % 7 == 0 ? NodeKind::Other
                              : i % 2    ? NodeKind::User
                                         : NodeKind::Item;
        graph.Nodes.push_back(
            {.Label = std::string(1 + static_cast<std::size_t>(i % 12), 'x'), .Kind = kind});
    }
    const GraphPlacement placement = LayOutGraph(graph);

    double drawingBottom = 0;
    for (std::size_t i = 0; i < 30; ++i) {
        drawingBottom =
            std::max(drawingBottom, placement.Boxes[i].Y + placement.Boxes[i].Height / 2);
    }
    // The order expected of the rows: one pass for each kind, by index within it, leaving out the
    // 30 ring nodes.
    std::vector<std::size_t> order;
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item, NodeKind::Other}) {
        for (std::size_t i = 30; i < graph.Nodes.size(); ++i) {
            if (graph.Nodes[i].Kind == kind) order.push_back(i);
        }
    }
    for (const std::size_t i : order) {
        const NodeBox& box = placement.Boxes[i];
        ASSERT_GT(box.Y - box.Height / 2, drawingBottom) << i;
        ASSERT_LE(box.X + box.Width / 2, placement.Width) << i;
        ASSERT_LE(box.Y + box.Height / 2, placement.Height) << i;
    }
    ExpectRows(placement, order);

    // Without any edge, a block of rows not far from square.
    graph.Edges.clear();
    const GraphPlacement rows = LayOutGraph(graph);
    // Node 0 has no edge now and, as the first user, opens the first row. Nodes 1 to 29 follow it
    // but are left out here, as ExpectRows allows gaps within a row.
    order.insert(order.begin(), 0);
    ExpectRows(rows, std::vector<std::size_t>(order.begin(), order.begin() + 31));
    // For a total area A the rows are sqrt(1.5 A) wide, so about A / sqrt(1.5 A) high, a ratio
    // near 1.5; the bounds of 1 and 3 leave room for unfilled space and margins.
    EXPECT_GT(rows.Width, rows.Height);
    EXPECT_LT(rows.Width, 3 * rows.Height);
}

}  // namespace
}  // namespace orbitrelle
