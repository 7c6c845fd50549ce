#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graph/AppendDecimal.h"
#include "graph/DocumentFormat.h"
#include "platform/TLineSink.h"

namespace orbitrelle {

// Chains the components of one kind's graph together: a breadth-first traversal along the
// edges above the threshold from the first node not isolated, and whenever it runs dry a
// joining edge (width 0, dotted, white, no label) from the node visited last to the next
// unvisited node after it (cyclically, isolated nodes passed over), where the traversal goes
// on. isolated flags the n nodes left out (all clear without show isolated); neighbours(c,
// visit) calls visit(j) for every node j other than c, not isolated, whose cell (c, j) is above
// the threshold, j ascending. Time and memory grow with n and the neighbours visited.
template <typename Neighbours>
void AppendJoiningEdges(TLineSink& document, int n, const std::vector<unsigned char>& isolated,
                        std::string_view prefix, const Neighbours& neighbours) {
    // Flag arrays instead of list searches keep the traversal linear in the cells it reads.
    // A node is marked reached when it is queued, so the flag also covers the visited ones.
    std::vector<unsigned char> reached(static_cast<std::size_t>(n), 0);
    std::vector<int> queue;
    queue.reserve(static_cast<std::size_t>(n));
    std::size_t head = 0;
    int isolatedCount = 0;
    int visitedCount = 0;
    int last = -1;

    const auto enqueue = [&](int node) {
        queue.push_back(node);
        reached[static_cast<std::size_t>(node)] = 1;
    };

    for (const unsigned char flag : isolated) isolatedCount += flag;
    for (int i = 0; i < n; ++i) {
        if (!isolated[static_cast<std::size_t>(i)]) {
            enqueue(i);
            break;
        }
    }

    std::string line;
    line.reserve(256);
    while (n > visitedCount + isolatedCount) {
        while (head < queue.size()) {
            const int c = queue[head++];
            neighbours(c, [&](int j) {
                if (!reached[static_cast<std::size_t>(j)]) enqueue(j);
            });
            ++visitedCount;
            last = c;
        }
        if (n <= visitedCount + isolatedCount) break;

        // The queue is empty here, so reached means visited; last is visited itself.
        int k = last;
        do {
            k = k + 1 == n ? 0 : k + 1;
        } while (isolated[static_cast<std::size_t>(k)] || reached[static_cast<std::size_t>(k)]);

        line.clear();
        line += kEdgeOpen;
        line += prefix;
        AppendDecimal(line, last);
        line += kJoiningEdgeTarget;
        line += prefix;
        AppendDecimal(line, k);
        // No label.
        line += kJoined<kEdgeLabel, kEdgeWidthAttribute, kJoiningLineWidth, kEdgeStyleAttribute,
                        kJoiningLineStyle, kEdgeColour, kJoiningColour, kEdgeClose>;
        document.AddLine(line);
        enqueue(k);
    }
}

}  // namespace orbitrelle
