/*
 * Regroups candidates that arrive in any order by their owner with a counting sort, then partially
 * sorts each group and appends its best to one packed array that Starts divides by entity.
 */
#include "sims/MergeTopLists.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orbitrelle {

TTopLists MergeTopLists(int entities, std::span<const int> owners,
                        std::span<const TNeighbour> candidates, int top) {
    const auto count = static_cast<std::size_t>(entities);
    // The candidates of each entity side by side, by counting them first.
    std::vector<std::size_t> starts(count + 1, 0);
    for (const int owner : owners) ++starts[static_cast<std::size_t>(owner) + 1];
    // Owners 1, 0, 1 of two entities count to {0, 1, 2} and sum to {0, 1, 3}, so entity 1 has
    // slots 1 and 2.
    for (std::size_t e = 0; e < count; ++e) starts[e + 1] += starts[e];
    std::vector<TNeighbour> grouped(candidates.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t k = 0; k < candidates.size(); ++k)
        grouped[next[static_cast<std::size_t>(owners[k])]++] = candidates[k];

    TTopLists lists;
    lists.Starts.assign(count + 1, 0);
    for (std::size_t e = 0; e < count; ++e) {
        const auto first = grouped.begin() + static_cast<std::ptrdiff_t>(starts[e]);
        const auto last = grouped.begin() + static_cast<std::ptrdiff_t>(starts[e + 1]);
        // A group smaller than top is kept whole; an empty one adds nothing and leaves its two
        // Starts equal.
        const auto kept = std::min<std::ptrdiff_t>(last - first, top);
        std::partial_sort(first, first + kept, last, NeighbourBefore);
        lists.Neighbours.insert(lists.Neighbours.end(), first, first + kept);
        lists.Starts[e + 1] = lists.Neighbours.size();
    }
    return lists;
}

}  // namespace orbitrelle
