/*
 * Checks the scene both picture writers draw, without rendering it: small graphs and placements
 * are built by hand, passed to SceneOf, and the labels, node places and legend rows that come back
 * are compared with what the boxes and groups call for. A last table of cases checks how counts
 * are written with commas. Each test builds its own graph, so they share no state and run in any
 * order.
 */
#include "view/PictureScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/GroupPalette.h"

namespace orbitrelle {
namespace {

std::vector<std::string> LabelsOf(const TPictureScene& scene) {
    std::vector<std::string> labels;
    for (const TSceneLabel& label : scene.Labels) labels.push_back(label.Text);
    return labels;
}

// Five nodes make five cases. The fourth box lies 4 points under the first, so its label would run
// into the first node's label and is dropped; the fifth has no text and gets no label either. That
// leaves three labels, while all five nodes stay in the scene.
TEST(PictureScene, LabelsGoWhereTheyFitCutWhenLong) {
    ViewGraph graph;
    // Far apart, near the right edge, and one just under the first.
    graph.Nodes = {{.Label = "alone"},
                   {.Label = "by the right edge"},
                   {.Label = std::string(5000, 'x')},
                   {.Label = "covered"},
                   {.Label = ""}};
    const GraphPlacement placement = {.Width = 600,
                                      .Height = 300,
                                      .Boxes = {{.X = 20, .Y = 20},
                                                {.X = 590, .Y = 150},
                                                {.X = 20, .Y = 250},
                                                {.X = 20, .Y = 24},
                                                {.X = 300, .Y = 150}}};
    const TPictureScene scene = SceneOf(graph, placement);

    // The 5000 letters come back as 32 followed by the three UTF-8 bytes of an ellipsis, so the
    // ellipsis is extra to kMostLabelCharacters.
    EXPECT_EQ(LabelsOf(scene), (std::vector<std::string>{"alone", "by the right edge",
                                                         std::string(32, 'x') + "\xE2\x80\xA6"}));
    // Right of its node, or left of it where the drawing ends.
    EXPECT_GT(scene.Labels[0].X, scene.Nodes[0].X);
    EXPECT_LT(scene.Labels[1].X, scene.Nodes[1].X);
    EXPECT_EQ(scene.Nodes.size(), graph.Nodes.size());
    EXPECT_LE(scene.Nodes[0].X + 200, scene.LegendX);
}

TEST(PictureScene, TheLegendCountsEachGroupTheSmallerOnesAndTheNodesInNone) {
    ViewGraph graph;
    graph.Id = "taste";
    // Groups 0 to 9 hold eleven users and -1 marks the two in no group. The legend names the first
    // eight groups and sums up groups 8 and 9 as "2 smaller groups: 2 users".
    const int groups[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1};
    for (const int group : groups)
        graph.Nodes.push_back({.Kind = NodeKind::User, .Community = group});
    graph.Nodes.push_back({.Kind = NodeKind::Item, .Community = 0});
    graph.AddEdge(0, 1, "0.9", EdgeKind::AmongUsers);
    graph.AddEdge(0, 13, "", EdgeKind::UserItem);
    // The Joining edge connects the same two nodes as the UserItem edge, yet the legend still says
    // "user and item: 1".
    graph.AddEdge(0, 13, "", EdgeKind::Joining);
    const GraphPlacement placement = {
        .Width = 100, .Height = 100, .Boxes = std::vector<NodeBox>(14)};
    const TPictureScene scene = SceneOf(graph, placement);

    std::vector<std::string> rows;
    for (const TLegendRow& row : scene.Legend) rows.push_back(row.Text);
    EXPECT_EQ(rows,
              (std::vector<std::string>{
                  "taste", "13 users, circles", "1 item, squares", "Groups of similar users",
                  "group 1: 2 users", "group 2: 1 user", "group 3: 1 user", "group 4: 1 user",
                  "group 5: 1 user", "group 6: 1 user", "group 7: 1 user", "group 8: 1 user",
                  "2 smaller groups: 2 users", "in no group: 2 users", "Groups of similar items",
                  "group 1: 1 item", "Edges drawn", "similar users: 1", "user and item: 1"}));
    // Legend rows are picked by index: row 4 is the first user group, 12 the smaller groups, 13
    // the users in no group and 15 the first item group.
    EXPECT_EQ(scene.Legend[4].Colour, GroupColour(NodeKind::User, 0));
    EXPECT_EQ(scene.Legend[12].Colour, GroupColour(NodeKind::User, 8));
    EXPECT_EQ(scene.Legend[13].Colour, kNoGroupColour);
    EXPECT_EQ(scene.Legend[15].Colour, GroupColour(NodeKind::Item, 0));
    EXPECT_EQ(scene.Legend[15].Swatch, SceneShape::Square);
    EXPECT_GE(scene.Height, scene.Legend.back().Y);
}

TEST(WithThousands, PutsACommaBetweenThousands) {
    // 999 and 1000 lie on either side of the first comma; 25000095 shows that the zeros inside a
    // group of three are kept.
    static const struct {
        std::size_t N;
        const char* Text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {221588, "221,588"}, {25000095, "25,000,095"}};
    for (const auto& c : cases) EXPECT_EQ(WithThousands(c.N), c.Text);
}

}  // namespace
}  // namespace orbitrelle
