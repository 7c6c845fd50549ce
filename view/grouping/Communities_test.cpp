#include "view/grouping/Communities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orbitrelle {
namespace {

ViewGraph Graph(const std::vector<NodeKind>& kinds) {
    ViewGraph graph;
    for (const NodeKind kind : kinds) graph.Nodes.push_back({.Kind = kind});
    return graph;
}

void Link(ViewGraph& graph, std::uint32_t source, std::uint32_t target, const std::string& label,
          double width = 1) {
    const EdgeKind kind = EdgeKindOf(width, graph.Nodes[source].Kind, graph.Nodes[target].Kind);
    graph.AddEdge(source, target, label, kind, {.LineWidth = width});
}

std::vector<int> CommunitiesOf(const ViewGraph& graph) {
    std::vector<int> communities;
    for (const ViewNode& node : graph.Nodes) communities.push_back(node.Community);
    return communities;
}

TEST(Communities, NumbersEachKindsGroupsLargestFirst) {
    using enum NodeKind;
    // Users 0-2 and 3-7 are two tight groups joined by one weak edge; user 8 is held only by a
    // joining edge. Items 9-12 hold two tight pairs of equal size, the one met first numbered
    // first. Users' groups are numbered from 1, items' after them.
    ViewGraph graph = Graph(
        {User, User, User, User, User, User, User, User, User, Item, Item, Item, Item, Other});
    for (std::uint32_t a = 0; a < 3; ++a) {
        for (std::uint32_t b = a + 1; b < 3; ++b) Link(graph, a, b, "0,9");
    }
    for (std::uint32_t a = 3; a < 8; ++a) {
        for (std::uint32_t b = a + 1; b < 8; ++b) Link(graph, a, b, "0.8");
    }
    Link(graph, 2, 3, "0.05");
    Link(graph, 7, 8, "", 0);
    Link(graph, 11, 12, "0.7");
    Link(graph, 9, 10, "0.7");
    Link(graph, 10, 11, "0.01");
    Link(graph, 0, 9, "");       // user and item: no part in either kind's groups
    Link(graph, 13, 0, "0.99");  // of no kind
    Link(graph, 12, 9, "-0.5");  // unlike: no edge for the grouping, so 9-12 stay apart

    graph.Nodes[4].Community = 7;  // a value from before is replaced
    FindCommunities(graph);
    EXPECT_EQ(CommunitiesOf(graph), (std::vector<int>{2, 2, 2, 1, 1, 1, 1, 1, -1, 3, 3, 4, 4, -1}));
    EXPECT_EQ(graph.Groups, (GroupNumbers{.Count = {2, 2}, .Coloured = {2, 2}}));
}

// A group takes a colour of its own when it holds 1 % of its kind or more, as far as the hues go;
// the groups past it are smaller.
TEST(Communities, ColourTheGroupsOfOnePercentOfTheirKindUpToTheHues) {
    static const struct {
        std::uint32_t Users;
        std::vector<std::uint32_t> Sizes;  // of the groups, each a clique of users
        GroupNumbers Want;
    } cases[] = {
        {300, {3, 2, 2}, {.Count = {3, 0}, .Coloured = {1, 0}}},  // 3 of 300 is 1 %
        {100, std::vector<std::uint32_t>(50, 2), {.Count = {50, 0}, .Coloured = {48, 0}}},
    };
    for (const auto& c : cases) {
        ViewGraph graph = Graph(std::vector<NodeKind>(c.Users, NodeKind::User));
        std::uint32_t at = 0;
        for (const std::uint32_t size : c.Sizes) {
            for (std::uint32_t a = at; a < at + size; ++a) {
                for (std::uint32_t b = a + 1; b < at + size; ++b) Link(graph, a, b, "0.5");
            }
            at += size;
        }
        FindCommunities(graph);
        EXPECT_EQ(graph.Groups, c.Want) << c.Users << " users";
    }
}

TEST(Communities, GroupEveryNodeWithARatingOnTheUserItemEdges) {
    using enum NodeKind;
    // Users 0-3 rate items 7-8, users 4-5 rate items 9-11 (user 5 with one rating only): two
    // blocks, one weak rating between them. User 6 and item 12 have no rating; the similarity
    // edges play no part.
    ViewGraph graph =
        Graph({User, User, User, User, User, User, User, Item, Item, Item, Item, Item, Item});
    for (std::uint32_t u = 0; u < 4; ++u) {
        for (std::uint32_t i = 7; i < 9; ++i) Link(graph, u, i, "");
    }
    for (std::uint32_t i = 9; i < 12; ++i) Link(graph, 4, i, "2");
    Link(graph, 5, 10, "");
    Link(graph, 3, 9, "0.1");
    Link(graph, 0, 4, "0.9");
    Link(graph, 6, 12, "-1");  // a rating that says nothing: no group

    FindCommunities(graph);
    std::vector<int> groups;
    for (const ViewNode& node : graph.Nodes) groups.push_back(node.RatingCommunity);
    // Users and items numbered apart, each kind's largest group first.
    EXPECT_EQ(groups, (std::vector<int>{1, 1, 1, 1, 2, 2, -1, 4, 4, 3, 3, 3, -1}));
    EXPECT_EQ(graph.RatingGroups, (GroupNumbers{.Count = {2, 2}, .Coloured = {2, 2}}));
    EXPECT_EQ(graph.Nodes[0].Community, 1);  // the similarity groups are found as before
    EXPECT_EQ(graph.Nodes[5].Community, -1);
}

TEST(Communities, AreTheSameInEveryRun) {
    // Many loose groups, where Louvain's visiting order matters.
    std::mt19937 random(3);
    ViewGraph graph = Graph(std::vector<NodeKind>(600, NodeKind::User));
    std::uniform_int_distribution<std::uint32_t> node(0, 599);
    std::uniform_int_distribution<int> hundredths(1, 99);
    for (int e = 0; e < 3000; ++e) {
        const std::uint32_t a = node(random);
        const std::uint32_t b = random() % 4 == 0 ? node(random) : a / 30 * 30 + node(random) % 30;
        Link(graph, a, b, "0." + std::to_string(hundredths(random)));
    }
    FindCommunities(graph);
    const std::vector<int> first = CommunitiesOf(graph);
    for (int run = 0; run < 3; ++run) {
        FindCommunities(graph);
        EXPECT_EQ(CommunitiesOf(graph), first);
    }
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 5);
}

}  // namespace
}  // namespace orbitrelle
