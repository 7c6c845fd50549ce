/*
 * Turns directed top-list entries into one sparse row per node and bounds what the rows leave out.
 * The constructor scatters each entry into the rows of both its nodes, sorts and deduplicates the
 * rows in parallel, then packs them in node order. The length and lowest value of each node's own
 * list, gathered on the way, let the two queries judge whether it was cut.
 */
#include "similarity/TSimilarityLists.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/ParallelFor.h"

namespace orbitrelle {

namespace {

// A pair as one row of it holds it; Preferred when it comes from the lower node's own list.
struct TRowEntry {
    std::uint32_t Column;
    std::uint32_t Preferred;  // 0 first
    double Value;
};

}  // namespace

TSimilarityLists::TSimilarityLists(int nodes, std::span<const TListedSimilarity> listed)
    : FLowest(static_cast<std::size_t>(nodes), std::numeric_limits<double>::infinity()),
      FListed(static_cast<std::size_t>(nodes), 0) {
    const auto n = static_cast<std::size_t>(nodes);
    std::vector<std::size_t> starts(n + 1, 0);
    for (const TListedSimilarity& s : listed) {
        ++starts[s.From + 1];
        ++starts[s.To + 1];
        // Both rows get a slot, but length and lowest value describe From's list alone.
        FListed[s.From] += 1;
        FLowest[s.From] = std::min(FLowest[s.From], s.Value);
    }
    for (std::size_t r = 0; r < n; ++r) starts[r + 1] += starts[r];
    for (const std::uint32_t count : FListed) FLongest = std::max(FLongest, count);

    std::vector<TRowEntry> entries(starts[n]);
    std::vector<std::size_t> fill(starts.begin(), starts.end() - 1);
    for (const TListedSimilarity& s : listed) {
        // With (2, 0, 0.6) and (0, 2, 0.5) listed, rows 0 and 2 both keep 0.5, because 0 < 2 makes
        // the second entry the preferred one.
        const std::uint32_t preferred = s.From < s.To ? 0 : 1;
        entries[fill[s.From]++] = {s.To, preferred, s.Value};
        entries[fill[s.To]++] = {s.From, preferred, s.Value};
    }
    // Each row by column, the preferred value of a column first; then one cell a column.
    std::vector<std::size_t> kept(n, 0);
    // Each row sorts only its own slice of entries and writes only its own element of kept, so the
    // threads need no lock.
    ParallelFor(n, 1024, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const auto first = entries.begin() + static_cast<std::ptrdiff_t>(starts[r]);
            const auto last = entries.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
            std::sort(first, last, [](const TRowEntry& a, const TRowEntry& b) {
                return a.Column != b.Column ? a.Column < b.Column : a.Preferred < b.Preferred;
            });
            const auto unique = std::unique(
                first, last,
                [](const TRowEntry& a, const TRowEntry& b) { return a.Column == b.Column; });
            kept[r] = static_cast<std::size_t>(unique - first);
        }
    });
    FKnown.Starts.reserve(n + 1);
    std::size_t total = 0;
    for (const std::size_t count : kept) total += count;
    FKnown.Cells.reserve(total);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t e = starts[r]; e < starts[r] + kept[r]; ++e)
            FKnown.Cells.push_back({entries[e].Column, entries[e].Value});
        // A row without entries is ended too, which keeps row numbers equal to node numbers.
        FKnown.EndRow();
    }
}

bool TSimilarityLists::MayBeCutShort(int node, double threshold) const noexcept {
    const auto k = static_cast<std::size_t>(node);
    // An empty list was cut by no length: the shortest cut keeps one.
    return FListed[k] > 0 && FListed[k] + 1 < FLowest.size() && FListed[k] == FLongest &&
           FLowest[k] > threshold;
}

double TSimilarityLists::UnlistedBound(int node, double threshold) const noexcept {
    const auto k = static_cast<std::size_t>(node);
    const bool mayBeCut =
        FListed[k] > 0 && FListed[k] + 1 < FLowest.size() && FListed[k] == FLongest;
    // At threshold 0.3, an incomplete list of the longest length gives its own lowest value, 0.9
    // or 0.2 alike. A shorter list ending at 0.5 gives 0.3, and so does an empty one, whose lowest
    // value is infinity.
    return std::max(0.0, mayBeCut ? FLowest[k] : std::min(FLowest[k], threshold));
}

}  // namespace orbitrelle
