/*
 * Checks the payload mostly by reading it back: Field cuts one value out of the JSON text and
 * Array decodes it into numbers, so the expected values can be written as plain lists. A small
 * graph with each kind of edge serves most of the tests, and some add groups, references or a
 * limit on the edges to it or to a graph of their own. The two encoders are tested directly with
 * tables of cases, and the empty graph is compared as whole text, which also fixes the order of
 * the keys.
 */
#include "view/page/PagePayload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "view/looks/GroupPalette.h"

namespace orbitrelle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The lengths run through all three remainders of a division by three, so each kind of padding
// occurs. The last case has bytes above 0x7f, which would spoil their neighbours if they were
// sign-extended, and a zero byte, which is why its length is given.
TEST(AppendBase64, EncodesTheTestVectorsOfTheStandard) {
    const struct {
        std::string_view Bytes;
        std::string_view Text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string_view("\xff\xfe\x00\x3f", 4), "//4APw=="},
    };
    for (const auto& c : cases) {
        // The text already in the string must survive, since the function appends.
        std::string out = "x";
        AppendBase64(out, c.Bytes);
        EXPECT_EQ(out, "x" + std::string(c.Text)) << c.Bytes;
    }
}

// The last case holds an en dash, which shares its first two bytes with U+2028, and ends in those
// two bytes alone. Both must come out unchanged: only the full three-byte sequence is escaped.
TEST(AppendScriptSafeJsonString, LeavesNothingThatEndsAScriptOrOpensAComment) {
    const struct {
        std::string_view Text;
        std::string_view Json;
    } cases[] = {
        {"Ann", R"("Ann")"},
        {"", R"("")"},
        {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
        {"</script><img src=x onerror=alert(1)>",
         R"("\u003c/script\u003e\u003cimg src=x onerror=alert(1)\u003e")"},
        {"<!-- & -->", R"("\u003c!-- \u0026 --\u003e")"},
        {"tab\tline\ncarriage\r\x01\x7f", R"("tab\u0009line\u000acarriage\u000d\u0001\u007f")"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         R"("a\u2028b\u2029c")"},
        {"Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80", "\"Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendScriptSafeJsonString(out, c.Text);
        EXPECT_EQ(out, c.Json) << c.Text;
    }
}

// The decoded arrays of a payload, read back as the page's script reads them.
class PagePayloadTest : public ::testing::Test {
  protected:
    // Returns the value after the first occurrence of the key: a string without its quotes, an
    // array or object with its brackets, a number up to the next comma or brace. It stops at the
    // first closing bracket, so nested arrays come out cut short. "kinds" also occurs within the
    // palette, but the node array comes first. A missing key and an empty string both give an
    // empty result.
    static std::string Field(const std::string& payload, std::string_view key) {
        const std::string opening = "\"" + std::string(key) + "\":";
        const std::size_t at = payload.find(opening);
        if (at == std::string::npos) return {};
        std::size_t start = at + opening.size();
        std::size_t end = start;
        if (payload[start] == '"') {
            end = payload.find('"', ++start);
        } else if (payload[start] == '[') {
            end = payload.find(']', start) + 1;
        } else if (payload[start] == '{') {
            end = payload.find('}', start) + 1;
        } else {
            end = payload.find_first_of(",}", start);
        }
        return payload.substr(start, end - start);
    }

    // Collects six bits per character and takes a byte off the top whenever eight are there. For
    // "Zg==" the values 25 and 32 make 12 bits; the upper eight are 102, the letter f, and the
    // four left over are dropped at the padding.
    static std::string DecodeBase64(std::string_view text) {
        constexpr std::string_view kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string bytes;
        std::uint32_t bits = 0;
        int count = 0;
        for (const char c : text) {
            if (c == '=') break;
            bits = bits << 6 | static_cast<std::uint32_t>(kAlphabet.find(c));
            count += 6;
            if (count >= 8) {
                count -= 8;
                // Bytes already taken still stand above the wanted one in bits, so the mask cuts
                // them off.
                bytes += static_cast<char>(bits >> count & 0xff);
            }
        }
        return bytes;
    }

    // The bytes are copied into a vector of T, because a string's storage need not be aligned for
    // T. No byte order is converted, which matches the little-endian machine the payload code
    // insists on.
    template <typename T>
    static std::vector<T> Array(const std::string& payload, std::string_view key) {
        const std::string bytes = DecodeBase64(Field(payload, key));
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }

    // Users 0 and 1, item 2, a node of neither kind 3.
    static ViewGraph Graph() {
        ViewGraph graph;
        graph.Id = "g</script>";
        graph.Nodes = {{.Name = "row_0", .Label = "Ann", .Kind = NodeKind::User},
                       {.Name = "row_1", .Label = "<!--", .Kind = NodeKind::User},
                       {.Name = "column_0", .Label = "Jazz", .Kind = NodeKind::Item},
                       {.Name = "x", .Label = "X", .Kind = NodeKind::Other}};
        // The kinds and weights are added in mixed order, so that grouping and sorting show in the
        // result. This edge runs from item to user, and the payload must keep that direction.
        graph.AddEdge(2, 0, "", EdgeKind::UserItem);
        // The comma is a decimal comma: the weight is read as 0.9.
        graph.AddEdge(0, 1, "0,9", EdgeKind::AmongUsers);
        graph.AddEdge(1, 0, "", EdgeKind::Joining);
        graph.AddEdge(1, 0, "0.5", EdgeKind::AmongUsers);
        graph.AddEdge(3, 0, "0.2", EdgeKind::Other);
        // A loop whose label is no number, to test both the double count in the degrees and the
        // place before all other weights.
        graph.AddEdge(1, 1, "n/a", EdgeKind::AmongUsers);
        graph.AddEdge(1, 2, "", EdgeKind::UserItem);
        graph.LeftOutEdges = 12;
        // The counts add up to 24, two ends for each of the 12 edges left out.
        graph.LeftOutAtNodes = {10, 8, 6, 0};
        return graph;
    }

    static GraphPlacement Placement() {
        // All coordinates are exact as Float32, so the test can compare them for equality.
        return {
            .Width = 300,
            .Height = 200.5,
            .Boxes = {{.X = 1, .Y = 2}, {.X = 3.5, .Y = 4}, {.X = -5, .Y = 6}, {.X = 7, .Y = 8}}};
    }
};

TEST_F(PagePayloadTest, PacksNodesAndTheDrawnEdgesByKindAndRisingSimilarity) {
    std::string payload;
    AppendPagePayload(payload, Graph(), Placement());
    EXPECT_EQ(payload.front(), '{');
    EXPECT_EQ(payload.back(), '}');
    EXPECT_EQ(Field(payload, "id"), R"(g\u003c/script\u003e)");
    EXPECT_EQ(Field(payload, "width"), "300");
    EXPECT_EQ(Field(payload, "height"), "200.5");
    EXPECT_THAT(Array<float>(payload, "positions"), ElementsAre(1, 2, 3.5, 4, -5, 6, 7, 8));
    EXPECT_THAT(Array<std::uint8_t>(payload, "kinds"), ElementsAre(0, 0, 1, 2));
    // No node has a group in this graph, so the key itself is missing.
    EXPECT_EQ(Field(payload, "communities"), "");
    EXPECT_EQ(Field(payload, "ratingCommunities"), "");
    EXPECT_EQ(Field(payload, "labels"), R"(["Ann","\u003c!--","Jazz","X"])");
    // Similar users by rising weight (the label that is no number first), then user-item and
    // other edges in document order; the joining edge is left out.
    EXPECT_EQ(Field(payload, "edgeKinds"), R"(["among-users","among-items","user-item","other"])");
    EXPECT_EQ(Field(payload, "edgeCounts"), "[3,0,2,1]");
    // In pairs: the loop 1-1 at -infinity, 1-0 at 0.5 and 0-1 at 0.9; then the user-item edges 2-0
    // and 1-2; then 3-0.
    EXPECT_THAT(Array<std::uint32_t>(payload, "ends"),
                ElementsAre(1, 1, 1, 0, 0, 1, 2, 0, 1, 2, 3, 0));
    EXPECT_THAT(Array<float>(payload, "weights"),
                ElementsAre(-std::numeric_limits<float>::infinity(), 0.5f, 0.9f));
    EXPECT_EQ(Field(payload, "leftOutEdges"), "12");
    // Every edge at a node but the joining one, the loop twice and the left-out ones too.
    EXPECT_THAT(Array<std::uint32_t>(payload, "degrees"), ElementsAre(14, 13, 8, 1));
    EXPECT_EQ(Field(payload, "userItemHiddenAbove"), "20000");
    // The id and a label both contain '<', so this covers the escaping of each.
    EXPECT_THAT(payload, Not(HasSubstr("<")));
}

TEST_F(PagePayloadTest, CarriesTheGroupsWhenThereAreAny) {
    ViewGraph graph = Graph();
    graph.Nodes[0].Community = 2;
    graph.Nodes[2].Community = 3;
    // Users have groups 1 and 2, so the items' first group is 3, the one given to node 2. Only one
    // group of each kind has a colour of its own, which leaves user group 2 the smaller tint.
    graph.Groups = {.Count = {2, 1}, .Coloured = {1, 1}};
    graph.Nodes[1].RatingCommunity = 1;
    graph.Nodes[2].RatingCommunity = 4;
    // Here the users have three groups, so 4 is the items' first. The two groupings are numbered
    // independently.
    graph.RatingGroups = {.Count = {3, 2}, .Coloured = {3, 2}};
    std::string payload;
    AppendPagePayload(payload, graph, Placement());
    EXPECT_THAT(Array<std::int32_t>(payload, "communities"), ElementsAre(2, -1, 3, -1));
    EXPECT_EQ(Field(payload, "communityGroups"), R"({"count":[2,1],"coloured":[1,1]})");
    EXPECT_THAT(Array<std::int32_t>(payload, "ratingCommunities"), ElementsAre(-1, 1, 4, -1));
    EXPECT_EQ(Field(payload, "ratingCommunityGroups"), R"({"count":[3,2],"coloured":[3,2]})");
}

// The ids that data references give (orbitrelle --lists with label files), only where some node
// has one.
TEST_F(PagePayloadTest, CarriesTheDataReferencesAsIdsWhenThereAreAny) {
    std::string payload;
    AppendPagePayload(payload, Graph(), Placement());
    EXPECT_EQ(Field(payload, "ids"), "");
    ViewGraph graph = Graph();
    graph.Nodes[0].Reference = "17";
    graph.Nodes[2].Reference = "</script>";
    payload.clear();
    AppendPagePayload(payload, graph, Placement());
    // Nodes without a reference hold null, so the list still has one entry per node.
    EXPECT_EQ(Field(payload, "ids"), R"(["17",null,"\u003c/script\u003e",null])");
}

// Names run together where they count up from one prefix, as the main program's do, and stand
// alone where their number would not be written back as it is.
TEST_F(PagePayloadTest, CarriesTheNodeNamesInRuns) {
    // A run breaks at a gap (row_5, row_7), at a step back (row_9, row_8) and at a new prefix.
    // Equal names such as the two "x" stay apart, and so do numbers with a leading zero, while a
    // run may gain a digit from a9 to a10. The largest number in a run has 15 digits; one more
    // digit and the name stands alone.
    const struct {
        std::vector<std::string> Names;
        std::string_view Json;
    } cases[] = {
        {{"row_0", "row_1", "row_2", "column_0", "column_1"}, R"([["row_",0,3],["column_",0,2]])"},
        {{"row_5", "row_7", "row_8", "row_9", "row_8"}, R"(["row_5",["row_",7,3],"row_8"])"},
        {{"n01", "n02", "x", "x", "a9", "a10", ""}, R"(["n01","n02","x","x",["a",9,2],""])"},
        {{"0", "1", "row_2"}, R"([["",0,2],"row_2"])"},
        {{"r999999999999998", "r999999999999999", "r1000000000000000"},
         R"([["r",999999999999998,2],"r1000000000000000"])"},
        {{"<a>1", "<a>2", "\"3"}, R"([["\u003ca\u003e",1,2],"\"3"])"},
    };
    for (const auto& c : cases) {
        ViewGraph graph;
        for (const std::string& name : c.Names) graph.Nodes.push_back({.Name = name});
        GraphPlacement placement;
        placement.Boxes.resize(c.Names.size());
        std::string payload;
        AppendPagePayload(payload, graph, placement);
        // Field would stop at the first ']' inside the nested runs, so the text is cut out up to
        // the next key, which must therefore remain "palette".
        const std::string key = R"("names":)";
        const std::size_t start = payload.find(key) + key.size();
        EXPECT_EQ(payload.substr(start, payload.find(R"(,"palette")") - start), c.Json);
    }
}

// The page colours groups as the pictures do: from GroupColour's palette.
TEST_F(PagePayloadTest, CarriesThePaletteOfThePictures) {
    std::string payload;
    AppendPagePayload(payload, Graph(), Placement());
    const std::string palette = Field(payload, "palette");
    // Every group of each kind coloured but the last.
    const int hues = static_cast<int>(kGroupHues);
    // Each kind has one group more than there are hues, so every hue is used once and the last
    // group falls to the smaller tint.
    const GroupNumbers numbers{.Count = {hues + 1, hues + 1}, .Coloured = {hues, hues}};
    std::string groups;
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item}) {
        // The first kind opens the outer list and its own; the second closes the list before it
        // and opens the next.
        groups += groups.empty() ? "[[" : "],[";
        for (int g = 0; g < hues; ++g) {
            groups += (g ? ",\"" : "\"") +
                      std::string(GroupColour(numbers, kind, numbers.First(kind) + g)) + '"';
        }
    }
    const auto last = [&](NodeKind kind) {
        return std::string(GroupColour(numbers, kind, numbers.First(kind) + hues));
    };
    // Group -1 stands for no group, so GroupColour must return the palette's "none" for it.
    EXPECT_EQ(palette, R"({"groups":)" + groups + "]]," + R"("smaller":[")" + last(NodeKind::User) +
                           R"(",")" + last(NodeKind::Item) + R"("],"none":")" +
                           std::string(GroupColour(numbers, NodeKind::User, -1)) +
                           R"(","kinds":["#ec6f9d","#5b8def","#9a9fa8"]})");
}

// Four users and three items, every user linked to every item.
TEST_F(PagePayloadTest, CarriesAFewOfEachNodesUserItemEdgesWhenThereAreMoreThanItTakes) {
    ViewGraph graph;
    for (int u = 0; u < 4; ++u) graph.Nodes.push_back({.Kind = NodeKind::User});
    for (int i = 0; i < 3; ++i) graph.Nodes.push_back({.Kind = NodeKind::Item});
    for (std::uint32_t u = 0; u < 4; ++u) {
        // Nodes 0 to 3 are the users and 4 to 6 the items, which makes 12 edges.
        for (std::uint32_t i = 4; i < 7; ++i) graph.AddEdge(u, i, "", EdgeKind::UserItem);
    }
    GraphPlacement placement;
    placement.Boxes.resize(7);

    std::string all;
    // A limit equal to the number of edges is not exceeded, so all are carried and the keys that
    // go with thinning are absent.
    AppendPagePayload(all, graph, placement, 12);
    EXPECT_EQ(Field(all, "edgeCounts"), "[0,0,12,0]");
    EXPECT_EQ(Field(all, "userItemLinks"), "");

    // At most one of each node's: at most 7 edges, at least one at every node.
    std::string few;
    // Seven nodes have edges and the limit is 7, so each may keep 7 / 7 = 1.
    AppendPagePayload(few, graph, placement, 7);
    EXPECT_EQ(Field(few, "userItemEdges"), "12");
    EXPECT_EQ(Field(few, "userItemPerNode"), "1");
    // Links and degrees still count the whole graph: three items at each user and four users at
    // each item.
    EXPECT_THAT(Array<std::uint32_t>(few, "userItemLinks"), ElementsAre(3, 3, 3, 3, 4, 4, 4));
    EXPECT_THAT(Array<std::uint32_t>(few, "degrees"), ElementsAre(3, 3, 3, 3, 4, 4, 4));
    const std::vector<std::uint32_t> ends = Array<std::uint32_t>(few, "ends");
    EXPECT_EQ(Field(few, "edgeCounts"), "[0,0," + std::to_string(ends.size() / 2) + ",0]");
    // Fourteen numbers are the ends of seven edges, the limit.
    EXPECT_LE(ends.size(), 14u);
    std::vector<int> carried(7);
    for (std::size_t at = 0; at < ends.size(); at += 2) {
        EXPECT_LT(ends[at], 4u);
        EXPECT_GE(ends[at + 1], 4u);
        ++carried[ends[at]];
        ++carried[ends[at + 1]];
    }
    for (int v = 0; v < 7; ++v) EXPECT_GE(carried[static_cast<std::size_t>(v)], 1) << v;
    std::string again;
    AppendPagePayload(again, graph, placement, 7);
    // The choice of edges must be repeatable: the same graph and limit give the same bytes.
    EXPECT_EQ(again, few);
}

TEST_F(PagePayloadTest, AnEmptyGraphIsAnEmptyPayload) {
    std::string payload;
    AppendPagePayload(payload, ViewGraph{}, GraphPlacement{});
    // The palette is taken from the payload itself, since another test checks it; all else is
    // spelled out. The keys for groups, ids and thinning do not occur, while the other arrays are
    // present but empty.
    const std::string expected =
        R"({"id":"","width":0,"height":0,"positions":"","kinds":"",)"
        R"("labels":[],"names":[],"palette":)" +
        Field(payload, "palette") +
        R"(,"userItemHiddenAbove":20000,)"
        R"("edgeKinds":["among-users","among-items","user-item","other"],)"
        R"("edgeLooks":{"names":["similar users","similar items","user and item","other edges"],)"
        R"("colours":["#d6336c","#2f66d0","#8f959e","#8f959e"],)"
        R"("drawOrder":["user-item","other","among-items","among-users"],"wideEdgesUpTo":4000,)"
        R"("fadeScale":30,"similarityFade":[0.2,0.7],"otherFade":[0.025,0.35]},"degrees":"",)"
        R"("edgeCounts":[0,0,0,0],"ends":"","weights":"","leftOutEdges":0})";
    EXPECT_EQ(payload, expected);
}

}  // namespace
}  // namespace orbitrelle
