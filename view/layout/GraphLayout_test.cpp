#include "view/layout/GraphLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/FolderFiles.h"
#include "view/layout/LaidOutGraph.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using testing_support::ReadBytes;

// A stop asked for ends the layout at its next step, whichever part is under way, and a layout
// never asked to stop is the one without the question.
TEST(GraphLayout, EndsWhereAStopIsAskedAndIsTheSameWhenNoneIs) {
    const ViewGraph graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
    struct TAsked {};
    int asked = 0;
    const GraphPlacement unasked = LayOutGraph(graph, [&] { ++asked; });
    ASSERT_GT(asked, 10);
    const GraphPlacement plain = LayOutGraph(graph);
    ASSERT_EQ(unasked.Boxes.size(), plain.Boxes.size());
    for (std::size_t i = 0; i < plain.Boxes.size(); ++i) {
        EXPECT_EQ(unasked.Boxes[i].X, plain.Boxes[i].X) << i;
        EXPECT_EQ(unasked.Boxes[i].Y, plain.Boxes[i].Y) << i;
    }
    for (const int stopAt : {1, asked / 2, asked}) {
        int calls = 0;
        EXPECT_THROW(LayOutGraph(graph,
                                 [&] {
                                     if (++calls == stopAt) throw TAsked{};
                                 }),
                     TAsked)
            << stopAt;
        EXPECT_EQ(calls, stopAt);
    }
}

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
        if (box.Y == last.Y) {
            EXPECT_GE(box.X - box.Width / 2, last.X + last.Width / 2) << order[k];
        } else {
            EXPECT_GE(box.Y - box.Height / 2, last.Y + last.Height / 2) << order[k];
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
    order.insert(order.begin(), 0);
    ExpectRows(rows, std::vector<std::size_t>(order.begin(), order.begin() + 31));
    EXPECT_GT(rows.Width, rows.Height);
    EXPECT_LT(rows.Width, 3 * rows.Height);
}

// A document of the main program's form with planted taste groups: each user rates 40 items,
// 18 of its own group's; only every tenth user has similarity edges (three, within its group)
// and no item has any, so the groups show in the ratings alone. Over 20,000 user-item edges: the
// layout takes a few of each node's.
constexpr int kGroups = 6;
constexpr int kUsers = 720;
constexpr int kItems = 240;

std::string PlantedGroupDocument() {
    std::mt19937 random(20270104);
    const auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const auto inGroup = [&](int group, int count) {
        return pick(count / kGroups) * kGroups + group;
    };
    std::string text = "<?xml version=\"1.0\"?>\n<GraphXML>\n  <graph id=\"planted\">\n";
    const auto node = [&](const char* prefix, int i) {
        text += std::string("    <node name=\"") + prefix + std::to_string(i) + "\"><label>" +
                prefix[0] + std::to_string(i) + "</label></node>\n";
    };
    const auto edge = [&](const std::string& source, const std::string& target, const char* label,
                          const char* colour) {
        text += "    <edge source=\"" + source + "\" target =\"" + target + "\"><label>" + label +
                "</label><style><line linewidth=\"1\" linestyle=\"line\" colour=\"" + colour +
                "\" /></style></edge>\n";
    };
    for (int u = 0; u < kUsers; ++u) node("row_", u);
    for (int i = 0; i < kItems; ++i) node("column_", i);
    for (int u = 0; u < kUsers; u += 10) {
        for (int k = 0; k < 3; ++k) {
            const int v = inGroup(u % kGroups, kUsers);
            if (v != u)
                edge("row_" + std::to_string(u), "row_" + std::to_string(v), "0.6", "#ff0000");
        }
    }
    for (int u = 0; u < kUsers; ++u) {
        std::vector<int> rated;
        while (rated.size() < 40) {
            const int i = rated.size() < 18 ? inGroup(u % kGroups, kItems) : pick(kItems);
            if (std::find(rated.begin(), rated.end(), i) == rated.end()) rated.push_back(i);
        }
        std::sort(rated.begin(), rated.end());
        for (const int i : rated) {
            edge("row_" + std::to_string(u), "column_" + std::to_string(i), "", "#bbbbbb");
        }
    }
    return text + "  </graph>\n</GraphXML>\n";
}

// Of the nodes of one kind, how many of their 10 nearest of that kind in the plane share their
// planted group (a node's group is its number modulo kGroups), and how many were looked at.
std::pair<int, int> NearestInGroup(const LaidOutGraph& laid, NodeKind kind) {
    std::vector<std::pair<std::size_t, int>> nodes;  // (index, group)
    for (std::size_t i = 0; i < laid.Graph.Nodes.size(); ++i) {
        if (laid.Graph.Nodes[i].Kind == kind)
            nodes.emplace_back(i, static_cast<int>(nodes.size()) % kGroups);
    }
    int hits = 0;
    for (const auto& [i, group] : nodes) {
        const NodeBox& at = laid.Placement.Boxes[i];
        std::vector<std::pair<double, int>> near;
        for (const auto& [j, other] : nodes) {
            if (j == i) continue;
            const NodeBox& b = laid.Placement.Boxes[j];
            near.emplace_back(std::hypot(b.X - at.X, b.Y - at.Y), other);
        }
        std::partial_sort(near.begin(), near.begin() + 10, near.end());
        for (int k = 0; k < 10; ++k) hits += near[static_cast<std::size_t>(k)].second == group;
    }
    return {hits, static_cast<int>(nodes.size()) * 10};
}

// Users of one taste stand together though few of them have a similarity edge, and so do the
// items they rate: the layout follows the ratings, not only the similarity edges. By chance a
// sixth of the nearest would share the group.
TEST(GraphLayout, PlacesNodesOfOneTasteTogetherByTheirRatings) {
    const std::string document = PlantedGroupDocument();
    const LaidOutGraph laid = ReadGroupAndLayOut(
        [&](std::size_t most) { return ReadGraphXmlText(document, most); }, kEverySimilarityEdge,
        false, [](ViewStep, const LaidOutGraph&, const std::function<void()>& work) { work(); });
    ASSERT_EQ(laid.Graph.Nodes.size(), std::size_t{kUsers + kItems});
    const auto [userHits, userLooks] = NearestInGroup(laid, NodeKind::User);
    const auto [itemHits, itemLooks] = NearestInGroup(laid, NodeKind::Item);
    EXPECT_GE(userHits, userLooks * 7 / 10);
    EXPECT_GE(itemHits, itemLooks * 7 / 10);
}

}  // namespace
}  // namespace orbitrelle
