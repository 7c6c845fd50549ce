/*
 * Runs PictureOf on one small graph whose nodes cover the ways a fill colour is chosen, and
 * compares the fills in node order; the edge and the counts show what is carried over.
 */
#include "view/drawing/PictureGraph.h"

#include <gtest/gtest.h>

#include "view/looks/GroupPalette.h"

namespace orbitrelle {
namespace {

TEST(PictureGraph, FillsUsersAndItemsInTheirGroupsColours) {
    using enum NodeKind;
    // Of 60 user groups the first 9 have a colour of their own, of 10 item groups all.
    ViewGraph graph{.Id = "g",
                    .Nodes = {{.FillColour = "#ffdddd", .Kind = User, .Community = 1},
                              {.FillColour = "#ffdddd", .Kind = User, .Community = 9},
                              {.FillColour = "#ffdddd", .Kind = User, .Community = 10},
                              {.FillColour = "#ffdddd", .Kind = User, .Community = -1},
                              {.FillColour = "#ddddff", .Kind = Item, .Community = 61},
                              {.FillColour = "#ddddff", .Kind = Item, .Community = 67},
                              {.FillColour = "#123456", .Kind = Other}},
                    .Edges = {{.Source = 0, .Target = 4, .Kind = EdgeKind::UserItem}},
                    .LeftOutEdges = 3};
    // Group numbers run on from users to items: users have 1 to 60, items 61 to 70. So item group
    // 61 takes the first item colour and 67 the seventh, at index 6, while user group 10 is the
    // first past the nine coloured ones.
    graph.Groups = {.Count = {60, 10}, .Coloured = {9, 10}};
    const ViewGraph picture = PictureOf(graph, false);

    const std::string_view expected[] = {kUserGroupColours[0],
                                         kUserGroupColours[8],
                                         kSmallerUserGroupsColour,
                                         kNoGroupColour,
                                         kItemGroupColours[0],
                                         kItemGroupColours[6],
                                         "#123456"};
    // Stops the test on a mismatch, since the loop below indexes expected by node.
    ASSERT_EQ(picture.Nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < picture.Nodes.size(); ++i) {
        EXPECT_EQ(picture.Nodes[i].FillColour, expected[i]) << i;
    }
    EXPECT_EQ(picture.Edges.size(), 1u);  // a few user-item edges are drawn
    EXPECT_EQ(picture.LeftOutEdges, 3u);
    EXPECT_EQ(picture.Groups, graph.Groups);
}

}  // namespace
}  // namespace orbitrelle
