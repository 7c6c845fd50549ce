/*
 * Builds one graph with a node for each way a fill colour is chosen and checks the picture's
 * colours, its edges and the count of edges left out earlier.
 */
#include "view/PictureGraph.h"

#include <gtest/gtest.h>

#include "view/GroupPalette.h"

namespace orbitrelle {
namespace {

TEST(PictureGraph, FillsUsersAndItemsInTheirGroupsColours) {
    using enum NodeKind;
    // Users' groups 8 and 12 lie past the users' list and share one tint, while items' group 6
    // still has a colour of its own. The old fills must vanish from users and items, and only the
    // last node keeps its own.
    const ViewGraph graph{.Id = "g",
                          .Nodes = {{.FillColour = "#ffdddd", .Kind = User, .Community = 0},
                                    {.FillColour = "#ffdddd", .Kind = User, .Community = 8},
                                    {.FillColour = "#ffdddd", .Kind = User, .Community = 12},
                                    {.FillColour = "#ffdddd", .Kind = User, .Community = -1},
                                    {.FillColour = "#ddddff", .Kind = Item, .Community = 0},
                                    {.FillColour = "#ddddff", .Kind = Item, .Community = 6},
                                    {.FillColour = "#123456", .Kind = Other}},
                          .Edges = {{.Source = 0, .Target = 4, .Kind = EdgeKind::UserItem}},
                          .LeftOutEdges = 3};
    // With false, the single edge is kept only because the count is under the limit.
    const ViewGraph picture = PictureOf(graph, false);

    const std::string_view expected[] = {kUserGroupColours[0],
                                         kSmallerUserGroupsColour,
                                         kSmallerUserGroupsColour,
                                         kNoGroupColour,
                                         kItemGroupColours[0],
                                         kItemGroupColours[6],
                                         "#123456"};
    // Must stop the test on a mismatch, as the loop indexes expected by node.
    ASSERT_EQ(picture.Nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < picture.Nodes.size(); ++i) {
        EXPECT_EQ(picture.Nodes[i].FillColour, expected[i]) << i;
    }
    EXPECT_EQ(picture.Edges.size(), 1u);  // a few user-item edges are drawn
    EXPECT_EQ(picture.LeftOutEdges, 3u);
}

}  // namespace
}  // namespace orbitrelle
