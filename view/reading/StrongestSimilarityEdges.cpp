/*
 * Thins a graph's similarity edges in place and later restores them. The removed edges travel with
 * their rising old indices, which is what lets the second function merge both lists back without a
 * search. The edge list must stay unchanged between the two calls, or those indices no longer fit.
 */
#include "view/reading/StrongestSimilarityEdges.h"

#include <algorithm>
#include <limits>

namespace orbitrelle {

TLeftOutEdges TakeOutWeakestSimilarityEdges(ViewGraph& graph, std::size_t most) {
    std::vector<ViewEdge>& edges = graph.Edges;
    std::vector<std::size_t> similar;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].Kind == EdgeKind::AmongUsers || edges[e].Kind == EdgeKind::AmongItems) {
            similar.push_back(e);
        }
    }
    TLeftOutEdges leftOut;
    // Returning here leaves LeftOutEdges and LeftOutAtNodes as they were.
    if (similar.size() <= most) return leftOut;

    const auto weightOf = [&](std::size_t e) {
        return graph.WeightOf(edges[e]).value_or(-std::numeric_limits<double>::infinity());
    };
    // The index breaks ties, so no two edges compare equal and the selected set is fully
    // determined.
    const auto stronger = [&](std::size_t a, std::size_t b) {
        const double wa = weightOf(a);
        const double wb = weightOf(b);
        return wa != wb ? wa > wb : a < b;
    };
    const auto cut = similar.begin() + static_cast<std::ptrdiff_t>(most);
    std::nth_element(similar.begin(), cut, similar.end(), stronger);
    std::vector<bool> kept(edges.size(), true);
    for (auto at = cut; at != similar.end(); ++at) kept[*at] = false;

    leftOut.Places.reserve(similar.size() - most);
    leftOut.Edges.reserve(similar.size() - most);
    graph.LeftOutAtNodes.assign(graph.Nodes.size(), 0);
    std::size_t to = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (kept[e]) {
            // `to` never passes `e`, so no unread edge is overwritten.
            edges[to++] = edges[e];
        } else {
            leftOut.Places.push_back(e);
            leftOut.Edges.push_back(edges[e]);
            // A loop counts twice at its node, once for each end.
            ++graph.LeftOutAtNodes[edges[e].Source];
            ++graph.LeftOutAtNodes[edges[e].Target];
        }
    }
    edges.resize(to);
    graph.LeftOutEdges = leftOut.Edges.size();
    return leftOut;
}

void PutBack(ViewGraph& graph, TLeftOutEdges&& leftOut) {
    const std::size_t total = graph.Edges.size() + leftOut.Edges.size();
    graph.Edges.resize(total);
    // From the back, so that each kept edge moves once, to a place already free.
    std::size_t kept = total - leftOut.Edges.size();
    std::size_t next = leftOut.Edges.size();
    for (std::size_t e = total; e-- > 0;) {
        // With places 0, 4 and 7 out of 8, index 7 takes the last removed edge, then 6 and 5 take
        // kept edges 4 and 3.
        if (next > 0 && leftOut.Places[next - 1] == e) {
            graph.Edges[e] = leftOut.Edges[--next];
        } else {
            graph.Edges[e] = graph.Edges[--kept];
        }
    }
    graph.LeftOutEdges = 0;
    graph.LeftOutAtNodes = {};
    leftOut = {};
}

}  // namespace orbitrelle
