/*
 * Turns a graph and its placement into one JSON object by appending to a string from front to
 * back. Small helpers write a key or a value and tell from the last character written whether a
 * comma is due, so pieces must be appended in their final order. Bulk arrays are first gathered as
 * raw bytes and then written in base64. The node data comes first, then the looks, then the
 * degrees; the count of user-item edges made along the way decides whether the edges written last
 * are thinned.
 */
#include "view/page/PagePayload.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "view/layout/LayoutEdges.h"
#include "view/looks/EdgeLooks.h"
#include "view/looks/GroupPalette.h"

namespace orbitrelle {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the page reads its arrays as little-endian");

// Copies the value as it lies in memory, so the type of the argument alone fixes the width of an
// array's elements. Callers cast to the type the page reads: a double passed where it expects
// Float32 would take eight bytes and shift everything after it.
template <typename T>
void AppendRaw(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// A key right after '{' is the first of its object and takes no comma. This works because no value
// ends in '{', and it needs out to be non-empty. The key is written unescaped, so it must hold no
// quote or backslash.
void AppendKey(std::string& out, std::string_view key) {
    out += out.back() == '{' ? "\"" : ",\"";
    out += key;
    out += "\":";
}

// Base64 has no character that JSON or HTML would need escaped, so the text goes between the
// quotes as it is.
void AppendPacked(std::string& out, std::string_view key, const std::string& bytes) {
    AppendKey(out, key);
    out += '"';
    AppendBase64(out, bytes);
    out += '"';
}

template <typename Strings>
void AppendStrings(std::string& out, const Strings& strings) {
    out += '[';
    for (const auto& text : strings) {
        // Each string ends in a quote, so '[' as the last character can only mean that the list
        // has just been opened.
        if (out.back() != '[') out += ',';
        AppendScriptSafeJsonString(out, text);
    }
    out += ']';
}

// The colours of GroupPalette.h, each list indexed by the node kinds' codes.
void AppendPalette(std::string& out) {
    AppendKey(out, "palette");
    out += '{';
    AppendKey(out, "groups");
    out += '[';
    AppendStrings(out, kUserGroupColours);
    out += ',';
    AppendStrings(out, kItemGroupColours);
    out += ']';
    AppendKey(out, "smaller");
    AppendStrings(out, std::array{kSmallerUserGroupsColour, kSmallerItemGroupsColour});
    AppendKey(out, "none");
    AppendScriptSafeJsonString(out, kNoGroupColour);
    AppendKey(out, "kinds");
    AppendStrings(out, kKindColours);
    out += '}';
}

// {"count":[users' groups, items'],"coloured":[users' with a colour of their own, items']}.
void AppendGroupNumbers(std::string& out, std::string_view key, const GroupNumbers& numbers) {
    AppendKey(out, key);
    out += "{\"count\":[" + std::to_string(numbers.Count[0]) + ',' +
           std::to_string(numbers.Count[1]) + "],\"coloured\":[" +
           std::to_string(numbers.Coloured[0]) + ',' + std::to_string(numbers.Coloured[1]) + "]}";
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale, and that fits in 32 characters. 200.5 stays "200.5", while 100000 becomes
// "1e+05", which is the same number in JSON. The value must be finite, as JSON has no infinity.
void AppendNumber(std::string& out, std::string_view key, double value) {
    AppendKey(out, key);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The bounds of a fading, as [least, most].
void AppendFade(std::string& out, std::string_view key, TFadeBounds bounds) {
    AppendKey(out, key);
    out += '[';
    for (const double bound : {bounds.Least, bounds.Most}) {
        if (out.back() != '[') out += ',';
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, bound);
        out.append(buffer, result.ptr);
    }
    out += ']';
}

// How the page draws each kind of edge, from EdgeLooks.h.
void AppendEdgeLooks(std::string& out) {
    std::vector<std::string_view> names;
    std::vector<std::string_view> colours;
    // Both lists follow kDrawnEdgeKinds, as edgeKinds does in the payload, so one index serves all
    // three. The draw order runs differently and is therefore written as names.
    for (const EdgeKind kind : kDrawnEdgeKinds) {
        names.push_back(EdgeLegendName(kind));
        colours.push_back(PageEdgeColour(kind));
    }
    std::vector<std::string_view> order;
    for (const EdgeKind kind : kPageDrawOrder) order.push_back(EdgeKindName(kind));
    AppendKey(out, "edgeLooks");
    out += '{';
    AppendKey(out, "names");
    AppendStrings(out, names);
    AppendKey(out, "colours");
    AppendStrings(out, colours);
    AppendKey(out, "drawOrder");
    AppendStrings(out, order);
    AppendNumber(out, "wideEdgesUpTo", static_cast<double>(kWideEdgesUpTo));
    AppendNumber(out, "fadeScale", kFadeScale);
    AppendFade(out, "similarityFade", kPageSimilarityFade);
    AppendFade(out, "otherFade", kPageOtherFade);
    out += '}';
}

// The codes are part of the page's data and index the palette's lists, where users come before
// items, so they are spelled out here instead of being taken from the enum's own values.
std::uint8_t KindCode(NodeKind kind) {
    switch (kind) {
        case NodeKind::User:
            return 0;
        case NodeKind::Item:
            return 1;
        case NodeKind::Other:
            break;
    }
    return 2;
}

// A name's decimal number at its end as the name would be written again from it: no leading
// zero, few enough digits for a number of the page's script.
struct TNumberedName {
    // Points into the name it was split from, which must outlive it.
    std::string_view Prefix;
    std::uint64_t Number = 0;
    bool Numbered = false;
};

// Walks back over the digits at the end: "row_12" gives "row_" and 12, and "0" gives an empty
// prefix and 0. "n01" is not numbered, because writing 1 after "n" would give "n1".
TNumberedName NumberedName(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    const std::string_view digits = name.substr(start);
    TNumberedName result{.Prefix = name.substr(0, start)};
    // Fifteen digits stay below 2^53, up to which a script's numbers hold every integer exactly.
    // They also fit in 64 bits, so the conversion below cannot overflow.
    if (digits.empty() || digits.size() > 15 || (digits.size() > 1 && digits[0] == '0'))
        return result;
    std::from_chars(digits.data(), digits.data() + digits.size(), result.Number);
    result.Numbered = true;
    return result;
}

// The names in runs of one prefix and consecutive numbers, so that the main program's row_0,
// row_1, ... take a few bytes however many nodes there are.
void AppendNames(std::string& out, const std::vector<ViewNode>& nodes) {
    AppendKey(out, "names");
    out += '[';
    std::size_t at = 0;
    while (at < nodes.size()) {
        const TNumberedName first = NumberedName(nodes[at].Name);
        std::size_t end = at + 1;
        // Each further name is compared with the first of the run: after row_7, the name at
        // distance 1 must be row_8 and the one at distance 2 row_9. The name that breaks the run
        // is split again as the start of the next one.
        while (first.Numbered && end < nodes.size()) {
            const TNumberedName next = NumberedName(nodes[end].Name);
            if (!next.Numbered || next.Prefix != first.Prefix ||
                next.Number != first.Number + (end - at)) {
                break;
            }
            ++end;
        }
        if (out.back() != '[') out += ',';
        // A run of one is written as a plain string, which covers names without a usable number as
        // well as numbered names with no successor.
        if (end - at == 1) {
            AppendScriptSafeJsonString(out, nodes[at].Name);
        } else {
            out += '[';
            AppendScriptSafeJsonString(out, first.Prefix);
            out += ',' + std::to_string(first.Number) + ',' + std::to_string(end - at) + ']';
        }
        at = end;
    }
    out += ']';
}

}  // namespace

void AppendScriptSafeJsonString(std::string& out, std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte of 0x80 or more would be negative: it would pass for a
        // control character below, and UTF-8 text would be broken up into escapes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7f) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
            // U+2028 and U+2029 end a line in older script parsers.
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The loop's own step passes the third byte. Near the end of the text substr returns
            // fewer than three bytes, so a sequence that is cut off does not match and is copied
            // byte by byte.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void AppendBase64(std::string& out, std::string_view bytes) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t at) -> std::uint32_t {
        return static_cast<unsigned char>(bytes[at]);
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, read as four numbers of six bits. "foo" is 0x666f6f, which
        // gives 25, 38, 61 and 47, or "Zm9v". The first number needs no mask, as nothing lies
        // above it.
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += kAlphabet[v >> 18];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One byte over fills one character and two bits of the next, with zeros behind: "f" gives 25
    // and 32, "Zg==". When the length is a multiple of three, i equals the size here and neither
    // branch runs.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = byte(i) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes fill two characters and four bits of a third, so "fo" gives "Zm8=".
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
}

// The page matches its arrays by position, so the placement must have one box per node in the
// order of graph.Nodes, and the ends of each edge must be valid indices into that list.
void AppendPagePayload(std::string& out, const ViewGraph& graph, const GraphPlacement& placement,
                       std::size_t mostUserItemEdges) {
    out += '{';
    AppendKey(out, "id");
    AppendScriptSafeJsonString(out, graph.Id);
    AppendNumber(out, "width", placement.Width);
    AppendNumber(out, "height", placement.Height);

    std::string positions;
    positions.reserve(placement.Boxes.size() * 2 * sizeof(float));
    for (const NodeBox& box : placement.Boxes) {
        AppendRaw(positions, static_cast<float>(box.X));
        AppendRaw(positions, static_cast<float>(box.Y));
    }
    AppendPacked(out, "positions", positions);

    std::string kinds;
    std::string communities;
    std::string ratingCommunities;
    bool grouped = false;
    bool ratingGrouped = false;
    // The group arrays are filled for every node in one pass, while the two flags note whether any
    // node has a group. Without one the array is dropped, so the absence of its key tells the page
    // that there are no groups.
    for (const ViewNode& node : graph.Nodes) {
        AppendRaw(kinds, KindCode(node.Kind));
        AppendRaw(communities, static_cast<std::int32_t>(node.Community));
        AppendRaw(ratingCommunities, static_cast<std::int32_t>(node.RatingCommunity));
        grouped = grouped || node.Community >= 0;
        ratingGrouped = ratingGrouped || node.RatingCommunity >= 0;
    }
    AppendPacked(out, "kinds", kinds);
    if (grouped) {
        AppendPacked(out, "communities", communities);
        AppendGroupNumbers(out, "communityGroups", graph.Groups);
    }
    if (ratingGrouped) {
        AppendPacked(out, "ratingCommunities", ratingCommunities);
        AppendGroupNumbers(out, "ratingCommunityGroups", graph.RatingGroups);
    }

    AppendKey(out, "labels");
    out += '[';
    for (const ViewNode& node : graph.Nodes) {
        if (out.back() != '[') out += ',';
        AppendScriptSafeJsonString(out, node.Label);
    }
    out += ']';
    if (std::any_of(graph.Nodes.begin(), graph.Nodes.end(),
                    [](const ViewNode& node) { return !node.Reference.empty(); })) {
        AppendKey(out, "ids");
        out += '[';
        for (const ViewNode& node : graph.Nodes) {
            if (out.back() != '[') out += ',';
            // The null keeps the array in step with the nodes, so an index still finds the right
            // id.
            if (node.Reference.empty())
                out += "null";
            else
                AppendScriptSafeJsonString(out, node.Reference);
        }
        out += ']';
    }
    AppendNames(out, graph.Nodes);
    AppendPalette(out);
    AppendNumber(out, "userItemHiddenAbove", static_cast<double>(kAllUserItemEdgesUpTo));
    AppendKey(out, "edgeKinds");
    out += '[';
    for (const EdgeKind kind : kDrawnEdgeKinds) {
        if (out.back() != '[') out += ',';
        AppendScriptSafeJsonString(out, EdgeKindName(kind));
    }
    out += ']';
    AppendEdgeLooks(out);

    // Of more user-item edges than a page can carry, the same few of each user's and item's.
    // A node's degree counts the edges the page leaves out too.
    std::vector<std::uint32_t> userItemLinks(graph.Nodes.size());
    std::vector<std::uint32_t> degrees = graph.LeftOutAtNodes;
    // Counting starts from the edges that were left out of the graph itself; the resize adds zeros
    // for nodes that this list does not reach.
    degrees.resize(graph.Nodes.size());
    for (const ViewEdge& edge : graph.Edges) {
        if (edge.Kind == EdgeKind::Joining) continue;
        // A loop has the same node at both ends, so these two lines count it twice there.
        ++degrees[edge.Source];
        ++degrees[edge.Target];
        if (edge.Kind != EdgeKind::UserItem) continue;
        ++userItemLinks[edge.Source];
        ++userItemLinks[edge.Target];
    }
    std::string packedDegrees;
    packedDegrees.reserve(degrees.size() * sizeof(std::uint32_t));
    for (const std::uint32_t degree : degrees) AppendRaw(packedDegrees, degree);
    AppendPacked(out, "degrees", packedDegrees);
    // Each edge was counted at both of its ends, hence the half. The start value makes the sum run
    // in size_t instead of 32 bits.
    const std::size_t userItemEdges =
        std::accumulate(userItemLinks.begin(), userItemLinks.end(), std::size_t{0}) / 2;
    // One flag per entry of graph.Edges. Empty means that nothing is thinned, and the code below
    // tests for exactly that.
    std::vector<bool> carried;
    std::size_t perNode = 0;
    if (userItemEdges > mostUserItemEdges) {
        // There are more user-item edges than the limit, so there is at least one and linked
        // cannot be zero in the division below. With 12 edges, a limit of 7 and 7 linked nodes,
        // each node gets 7 / 7 = 1. If the linked nodes outnumber the limit, the quotient is 0 and
        // is raised to 1.
        const auto linked =
            static_cast<std::size_t>(std::count_if(userItemLinks.begin(), userItemLinks.end(),
                                                   [](std::uint32_t links) { return links > 0; }));
        perNode = std::max<std::size_t>(1, mostUserItemEdges / linked);
        carried = FewUserItemEdgesOfEachNode(graph, perNode);
    }

    std::string ends;
    std::string packedWeights;
    AppendKey(out, "edgeCounts");
    out += '[';
    std::vector<std::pair<float, std::uint32_t>> similar;
    const auto appendEnds = [&](const ViewEdge& edge) {
        AppendRaw(ends, edge.Source);
        AppendRaw(ends, edge.Target);
    };
    // The ends of all kinds go into one array, kind after kind, and edgeCounts is written in the
    // same loop. The page needs those counts to find where each kind begins.
    for (std::size_t k = 0; k < kDrawnEdgeKinds.size(); ++k) {
        const EdgeKind kind = kDrawnEdgeKinds[k];
        const std::size_t before = ends.size();
        if (kind == EdgeKind::AmongUsers || kind == EdgeKind::AmongItems) {
            similar.clear();
            for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
                const ViewEdge& edge = graph.Edges[e];
                if (edge.Kind != kind) continue;
                // The weight is narrowed to float before sorting, so the order agrees with the
                // values that are written. An edge whose label gives no number sorts first.
                similar.emplace_back(static_cast<float>(graph.WeightOf(edge).value_or(
                                         -std::numeric_limits<double>::infinity())),
                                     static_cast<std::uint32_t>(e));
            }
            // A stable sort keeps edges of equal weight in document order, so the same graph gives
            // the same bytes.
            std::stable_sort(similar.begin(), similar.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            // Ends and weight are appended together, so the nth weight belongs to the nth
            // similarity edge.
            for (const auto& [weight, e] : similar) {
                appendEnds(graph.Edges[e]);
                AppendRaw(packedWeights, weight);
            }
        } else {
            for (std::size_t e = 0; e < graph.Edges.size(); ++e) {
                const ViewEdge& edge = graph.Edges[e];
                // The flags are looked up for every kind that reaches this branch, not for
                // user-item edges alone, so they must be set for the others too.
                if (edge.Kind == kind && (carried.empty() || carried[e])) appendEnds(edge);
            }
        }
        if (k > 0) out += ',';
        // An edge takes two numbers of four bytes, so 24 new bytes are 3 edges.
        out += std::to_string((ends.size() - before) / (2 * sizeof(std::uint32_t)));
    }
    out += ']';
    AppendPacked(out, "ends", ends);
    AppendPacked(out, "weights", packedWeights);
    // These keys appear only when edges were thinned, so their presence is the sign of it. The
    // counts are those of the whole graph and not of the edges in ends.
    if (!carried.empty()) {
        AppendNumber(out, "userItemEdges", static_cast<double>(userItemEdges));
        AppendNumber(out, "userItemPerNode", static_cast<double>(perNode));
        std::string links;
        for (const std::uint32_t count : userItemLinks) AppendRaw(links, count);
        AppendPacked(out, "userItemLinks", links);
    }
    AppendNumber(out, "leftOutEdges", static_cast<double>(graph.LeftOutEdges));
    out += '}';
}

}  // namespace orbitrelle
