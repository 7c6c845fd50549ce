/*
 * Checks the picture scene through its results, with graphs and placements built by hand rather
 * than read from files. Each test fills a ViewGraph, gives SceneOf a placement with one box a node
 * in the same order, and compares the labels, legend rows, colours or sizes that come back.
 * Placements are in points and scenes in pixels, so lengths grow by 96/72 unless the picture must
 * shrink. The legend checks go by row index, so a row added or moved shifts the indices after it.
 */
#include "view/drawing/PictureScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/looks/GroupPalette.h"

namespace orbitrelle {
namespace {

// Keeps the order of scene.Labels, so a comparison with its result also checks the order in which
// the labels were placed.
std::vector<std::string> LabelsOf(const TPictureScene& scene) {
    std::vector<std::string> labels;
    for (const TSceneLabel& label : scene.Labels) labels.push_back(label.Text);
    return labels;
}

// No edges are added, so no node is larger than another for its edges, and the labels are expected
// in graph order.
TEST(PictureScene, LabelsGoWhereTheyFitCutWhenLong) {
    ViewGraph graph;
    // Far apart, near the right edge, and one just under the first.
    graph.Nodes = {{.Label = "alone"},
                   {.Label = "by the right edge"},
                   {.Label = std::string(5000, 'x')},
                   {.Label = "covered"},
                   {.Label = ""}};
    // At 96 dpi the 600 x 300 points become 800 x 400 pixels. The second node then lies about 13
    // pixels from the drawing's right end, too near for its text, and the fourth about 5 pixels
    // under the first, less than the 11-pixel font needs.
    const GraphPlacement placement = {.Width = 600,
                                      .Height = 300,
                                      .Boxes = {{.X = 20, .Y = 20},
                                                {.X = 590, .Y = 150},
                                                {.X = 20, .Y = 250},
                                                {.X = 20, .Y = 24},
                                                {.X = 300, .Y = 150}}};
    const TPictureScene scene = SceneOf(graph, placement);

    // Three of the five nodes get a label: the covered one finds no room and the empty one has
    // nothing to show. The 5000 letters are cut to kMostLabelCharacters, 32, and the three bytes
    // after them are the ellipsis in UTF-8, which comes on top of the 32.
    EXPECT_EQ(LabelsOf(scene), (std::vector<std::string>{"alone", "by the right edge",
                                                         std::string(32, 'x') + "\xE2\x80\xA6"}));
    // Right of its node, or left of it where the drawing ends.
    EXPECT_GT(scene.Labels[0].X, scene.Nodes[0].X);
    // Label 1 can be compared with node 1 because the first two labels placed belong to the first
    // two nodes; a label's own Node field gives the link in general.
    EXPECT_LT(scene.Labels[1].X, scene.Nodes[1].X);
    // A node whose label was left out is still drawn.
    EXPECT_EQ(scene.Nodes.size(), graph.Nodes.size());
    EXPECT_LE(scene.Nodes[0].X + 200, scene.LegendX);
}

// The graph is chosen so that each kind of legend row asked for here has a count that can be
// worked out by hand from the groups and edges below.
TEST(PictureScene, TheLegendCountsEachColouredGroupTheSmallerOnesAndTheNodesInNone) {
    ViewGraph graph;
    graph.Id = "taste";
    // Users' groups 1-10, of which 1-8 have a colour of their own; the item group follows them.
    graph.Groups = {.Count = {10, 1}, .Coloured = {8, 1}};
    // One entry a user, thirteen in all: group 1 twice, groups 2 to 10 once each, and -1 twice for
    // users in no group. Groups 9 and 10 have no colour of their own, which makes the row of 2
    // smaller groups with 2 users.
    const int groups[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1};
    for (const int group : groups)
        graph.Nodes.push_back({.Kind = NodeKind::User, .Community = group});
    // The item gets index 13, after the users 0 to 12, and group 11, the first number after the
    // ten user groups.
    graph.Nodes.push_back({.Kind = NodeKind::Item, .Community = 11});
    // Users 0 and 1 are both in group 1, while the next two edges each join different groups, so
    // two of the three similarity edges are grey.
    graph.AddEdge(0, 1, "0.9", EdgeKind::AmongUsers);
    graph.AddEdge(2, 3, "0.8", EdgeKind::AmongUsers);
    graph.AddEdge(4, 5, "0.7", EdgeKind::AmongUsers);
    graph.AddEdge(0, 13, "", EdgeKind::UserItem);
    // Joins the same two nodes as the edge before it, yet the legend must still count one
    // user-item edge: joining edges are not drawn.
    graph.AddEdge(0, 13, "", EdgeKind::Joining);
    const GraphPlacement placement = {
        .Width = 100, .Height = 100, .Boxes = std::vector<NodeBox>(14)};
    const TPictureScene scene = SceneOf(graph, placement);

    std::vector<std::string> rows;
    for (const TLegendRow& row : scene.Legend) rows.push_back(row.Text);
    EXPECT_EQ(rows, (std::vector<std::string>{"taste",
                                              "13 users, circles",
                                              "1 item, squares",
                                              "the larger, the more edges drawn",
                                              "Groups of similar users",
                                              "group 1: 2 users",
                                              "group 2: 1 user",
                                              "group 3: 1 user",
                                              "group 4: 1 user",
                                              "group 5: 1 user",
                                              "group 6: 1 user",
                                              "group 7: 1 user",
                                              "group 8: 1 user",
                                              "2 smaller groups: 2 users",
                                              "in no group: 2 users",
                                              "placed by their ratings, or",
                                              "in rows below without any edge",
                                              "Groups of similar items",
                                              "group 11: 1 item",
                                              "Edges drawn",
                                              "similar users: 3",
                                              "within a group in its colour",
                                              "user and item: 1"}));
    // Rows 5 to 12 are groups 1 to 8, so row 5 + k takes palette entry k.
    EXPECT_EQ(scene.Legend[5].Colour, kUserGroupColours[0]);
    EXPECT_EQ(scene.Legend[12].Colour, kUserGroupColours[7]);
    EXPECT_EQ(scene.Legend[13].Colour, kSmallerUserGroupsColour);
    EXPECT_EQ(scene.Legend[14].Colour, kNoGroupColour);
    // Item groups count their colours from the start of their own palette: group 11 is the first
    // item group and takes entry 0.
    EXPECT_EQ(scene.Legend[18].Colour, kItemGroupColours[0]);
    EXPECT_EQ(scene.Legend[18].Swatch, SceneShape::Square);
    // The drawing is about 133 pixels high, less than 23 rows of 11-pixel text, so the height has
    // to follow the legend here.
    EXPECT_GE(scene.Height, scene.Legend.back().Y);

    // Each edge swatch in the colour most of its kind's edges are drawn in: here the similarity
    // edges within group 1 and the two between groups, grey.
    std::string_view drawnIn[5] = {};
    // A later edge overwrites an earlier one of its kind, so the last one's colour is compared.
    // The index needs EdgeKind's values to stay below 5.
    for (const TSceneEdge& edge : scene.Edges) drawnIn[static_cast<int>(edge.Kind)] = edge.Colour;
    EXPECT_EQ(scene.Legend[20].Colour, drawnIn[static_cast<int>(EdgeKind::AmongUsers)]);
    EXPECT_NE(scene.Legend[20].Colour, kUserGroupColours[0]);
    EXPECT_EQ(scene.Legend[22].Colour, drawnIn[static_cast<int>(EdgeKind::UserItem)]);
}

// The whole picture stays within its most a side, the legend included, whatever the placement's
// shape and the most asked for (a smaller one for a preview); a small placement is drawn at
// 96 dpi.
TEST(PictureScene, StaysWithinItsMostPixelsASide) {
    // A side of 2591.25 points is 3455 pixels at 96 dpi: under the 3600 of the whole picture but
    // over the 3318 left for the drawing, so it fits only if the legend and margins are taken off
    // first.
    static const struct {
        double Width, Height, Most;
    } cases[] = {{100000, 100000, kMostPicturePixels},
                 {100000, 10, kMostPicturePixels},
                 {10, 100000, kMostPicturePixels},
                 {2591.25, 2591.25, kMostPicturePixels},
                 {300, 200, kMostPicturePixels},
                 {100000, 100000, 800},
                 {10, 100000, 800},
                 {2591.25, 2591.25, 1000},
                 {300, 200, 1000}};
    for (const auto& c : cases) {
        ViewGraph graph;
        graph.Nodes = {{.Kind = NodeKind::User}};
        const TPictureScene scene =
            SceneOf(graph, {.Width = c.Width, .Height = c.Height, .Boxes = {{}}}, c.Most);
        EXPECT_LE(scene.Width, c.Most) << c.Width << " x " << c.Height << " in " << c.Most;
        EXPECT_LE(scene.Height, c.Most) << c.Width << " x " << c.Height << " in " << c.Most;
        // 300 points are 400 pixels at 96 dpi, and the legend starts two margins further on, at
        // 432. This holds for both limits used with this size, since neither calls for scaling
        // down.
        if (c.Width == 300) {
            EXPECT_EQ(scene.LegendX, 400 + 2 * kPictureMargin);
        }
    }
}

// 999 and 1000 stand on either side of the first comma, and 25,000,095 shows that zeros inside a
// group of three are kept.
TEST(WithThousands, PutsACommaBetweenThousands) {
    static const struct {
        std::size_t N;
        const char* Text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {221588, "221,588"}, {25000095, "25,000,095"}};
    for (const auto& c : cases) EXPECT_EQ(WithThousands(c.N), c.Text);
}

}  // namespace
}  // namespace orbitrelle
