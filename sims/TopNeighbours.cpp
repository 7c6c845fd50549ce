#include "sims/TopNeighbours.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/ParallelFor.h"

namespace orbitrelle {

namespace {

// Columns a processor takes at once: each piece of a feature's entities in a tile is read once
// for all the columns that rated the feature.
constexpr int kBlockColumns = 32;
// Progress figures in a run at most, one at each step of the work passed.
constexpr std::int64_t kProgressSteps = 40;
// The lists kept side by side may take this much memory, or else what one set of lists takes.
constexpr std::size_t kListsBudget = std::size_t{1} << 30;

// A pair can change a list only when its value is not below the lesser of the two entities'
// cuts, each max(above, the worst of its list). With its scales folded in, an entity's cut is a
// bound on the pair's sum: cut * scale * the other's scale, which these margins lower far past
// the rounding of the bound and of the value (relative) and past their underflow (absolute).
constexpr double kCutMargin = 1e-12;
constexpr double kCutFloor = 1e-200;

// An entity's cut times its scale, lowered by the relative margin.
inline double ScaledCut(double cut, double scale) {
    const double bound = cut * scale;
    return bound - std::abs(bound) * kCutMargin;
}

// The best neighbours met so far of every entity: a heap each, its front the worst kept. Given
// the entities' scales it also keeps each one's scaled cut, fresh after every offer.
class TBestSoFar {
  public:
    TBestSoFar(int entities, int top, double above, std::span<const double> scales)
        : FTop(top),
          FAbove(above),
          FScales(scales),
          FItems(static_cast<std::size_t>(entities) * static_cast<std::size_t>(top)),
          FSizes(static_cast<std::size_t>(entities), 0),
          FWorst(static_cast<std::size_t>(entities), -INFINITY) {
        FScaledCuts.reserve(scales.size());
        for (const double scale : scales) FScaledCuts.push_back(ScaledCut(above, scale));
    }

    void Offer(int entity, TNeighbour neighbour) noexcept {
        // Most offers lose to a full list: its worst value, kept apart, turns them away without
        // touching the list.
        const auto e = static_cast<std::size_t>(entity);
        double& worst = FWorst[e];
        if (neighbour.Value < worst) return;
        TNeighbour* const heap = Heap(entity);
        int& size = FSizes[e];
        if (size < FTop) {
            heap[size++] = neighbour;
            std::push_heap(heap, heap + size, NeighbourBefore);
        } else if (NeighbourBefore(neighbour, heap[0])) {
            std::pop_heap(heap, heap + size, NeighbourBefore);
            heap[size - 1] = neighbour;
            std::push_heap(heap, heap + size, NeighbourBefore);
        }
        if (size == FTop) {
            worst = heap[0].Value;
            if (!FScales.empty()) FScaledCuts[e] = ScaledCut(std::max(FAbove, worst), FScales[e]);
        }
    }
    // The value an offer must reach to change the list: -infinity until it is full.
    double Worst(int entity) const noexcept { return FWorst[static_cast<std::size_t>(entity)]; }
    const double* Worsts() const noexcept { return FWorst.data(); }
    // Per entity max(above, Worst) times its scale, lowered by the margin; NaN where the scale is.
    const double* ScaledCuts() const noexcept { return FScaledCuts.data(); }
    const TNeighbour* Begin(int entity) const noexcept {
        return FItems.data() + static_cast<std::size_t>(entity) * static_cast<std::size_t>(FTop);
    }
    int Size(int entity) const noexcept { return FSizes[static_cast<std::size_t>(entity)]; }

  private:
    TNeighbour* Heap(int entity) noexcept {
        return FItems.data() + static_cast<std::size_t>(entity) * static_cast<std::size_t>(FTop);
    }

    int FTop;
    double FAbove;
    std::span<const double> FScales;
    std::vector<TNeighbour> FItems;
    std::vector<int> FSizes;
    std::vector<double> FWorst;  // of a full list; -infinity until it is full
    std::vector<double> FScaledCuts;
};

// Rows a scan judges at once: the bits of a mask.
constexpr int kScanWidth = 64;

// The rows among sums[0 .. count) (count <= kScanWidth) of one column that may change a list
// (bit j for row j): those not surely below both bounds, the column's cut * rowScales[j] and
// rowCuts[j] * the column's scale, less the floor. A NaN anywhere keeps the pair.
std::uint64_t CandidatesPlain(const double* sums, int count, double columnCut, double columnScale,
                              const double* rowCuts, const double* rowScales) {
    std::uint64_t kept = 0;
    for (int j = 0; j < count; ++j) {
        const auto c = static_cast<std::size_t>(j);
        const bool below = sums[c] < columnCut * rowScales[c] - kCutFloor &&
                           sums[c] < rowCuts[c] * columnScale - kCutFloor;
        if (!below) kept |= std::uint64_t{1} << j;
    }
    return kept;
}

// The same four rows at a time where the processor has the wider vectors (chosen at run
// time, not by the loader, which the thread sanitizer's runtime does not bear).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::uint64_t CandidatesAvx2(const double* sums, int count,
                                                             double columnCut, double columnScale,
                                                             const double* rowCuts,
                                                             const double* rowScales) {
    const __m256d cut = _mm256_set1_pd(columnCut);
    const __m256d scale = _mm256_set1_pd(columnScale);
    const __m256d floor = _mm256_set1_pd(kCutFloor);
    std::uint64_t kept = 0;
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const auto c = static_cast<std::size_t>(j);
        const __m256d sum = _mm256_loadu_pd(sums + c);
        const __m256d byRow =
            _mm256_sub_pd(_mm256_mul_pd(cut, _mm256_loadu_pd(rowScales + c)), floor);
        const __m256d byColumn =
            _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(rowCuts + c), scale), floor);
        const __m256d keep = _mm256_or_pd(_mm256_cmp_pd(sum, byRow, _CMP_NLT_UQ),
                                          _mm256_cmp_pd(sum, byColumn, _CMP_NLT_UQ));
        kept |= static_cast<std::uint64_t>(_mm256_movemask_pd(keep)) << j;
    }
    if (j < count) {
        const auto c = static_cast<std::size_t>(j);
        kept |=
            CandidatesPlain(sums + c, count - j, columnCut, columnScale, rowCuts + c, rowScales + c)
            << j;
    }
    return kept;
}

std::uint64_t Candidates(const double* sums, int count, double columnCut, double columnScale,
                         const double* rowCuts, const double* rowScales) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? CandidatesAvx2(sums, count, columnCut, columnScale, rowCuts, rowScales)
                : CandidatesPlain(sums, count, columnCut, columnScale, rowCuts, rowScales);
}
#else
std::uint64_t Candidates(const double* sums, int count, double columnCut, double columnScale,
                         const double* rowCuts, const double* rowScales) {
    return CandidatesPlain(sums, count, columnCut, columnScale, rowCuts, rowScales);
}
#endif

// The rows among values[0 .. count) (count <= kScanWidth) of one column whose value may change
// a list (bit j for row j): defined, above the least, and not below the worst of both lists,
// rowWorsts[j] and columnWorst.
std::uint64_t ReachingPlain(const double* values, int count, double least, double columnWorst,
                            const double* rowWorsts) {
    std::uint64_t kept = 0;
    for (int j = 0; j < count; ++j) {
        const double value = values[static_cast<std::size_t>(j)];
        if (value > least && (value >= columnWorst || value >= rowWorsts[j]))
            kept |= std::uint64_t{1} << j;
    }
    return kept;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::uint64_t ReachingAvx2(const double* values, int count,
                                                           double least, double columnWorst,
                                                           const double* rowWorsts) {
    const __m256d floor = _mm256_set1_pd(least);
    const __m256d worst = _mm256_set1_pd(columnWorst);
    std::uint64_t kept = 0;
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const auto c = static_cast<std::size_t>(j);
        const __m256d value = _mm256_loadu_pd(values + c);
        const __m256d reaches =
            _mm256_or_pd(_mm256_cmp_pd(value, worst, _CMP_GE_OQ),
                         _mm256_cmp_pd(value, _mm256_loadu_pd(rowWorsts + c), _CMP_GE_OQ));
        const __m256d keep = _mm256_and_pd(_mm256_cmp_pd(value, floor, _CMP_GT_OQ), reaches);
        kept |= static_cast<std::uint64_t>(_mm256_movemask_pd(keep)) << j;
    }
    if (j < count) {
        const auto c = static_cast<std::size_t>(j);
        kept |= ReachingPlain(values + c, count - j, least, columnWorst, rowWorsts + c) << j;
    }
    return kept;
}

std::uint64_t Reaching(const double* values, int count, double least, double columnWorst,
                       const double* rowWorsts) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? ReachingAvx2(values, count, least, columnWorst, rowWorsts)
                : ReachingPlain(values, count, least, columnWorst, rowWorsts);
}
#else
std::uint64_t Reaching(const double* values, int count, double least, double columnWorst,
                       const double* rowWorsts) {
    return ReachingPlain(values, count, least, columnWorst, rowWorsts);
}
#endif

// Offers the pairs of a column entity and the rows begin .. end - 1 from their values
// (values[0 .. end - begin), the column of a tile), only those that reach a list.
void OfferColumnValues(const TTopChoice& choice, int column, int begin, int end,
                       const double* values, TBestSoFar& lists) {
    // No similarity is -infinity (what is not finite is undefined), so without a least value
    // it leaves out NaN alone.
    const double least = choice.Above ? *choice.Above : -INFINITY;
    const double* worsts = lists.Worsts();
    for (int at = begin; at < end; at += kScanWidth) {
        const double* const group = values + (at - begin);
        std::uint64_t kept = Reaching(group, std::min(kScanWidth, end - at), least,
                                      lists.Worst(column), worsts + at);
        while (kept != 0) {
            const int j = __builtin_ctzll(kept);
            kept &= kept - 1;
            lists.Offer(column, {group[j], at + j});
            lists.Offer(at + j, {group[j], column});
        }
    }
}

// Offers the pairs of a column entity and the rows begin .. end - 1, judged on their sums
// (sums[0 .. end - begin), the column of a tile): a few vector compares a pair, and the quotient
// and the lists only for the pairs that pass.
void OfferColumnSums(const TSimilarityRows& rows, const TTopChoice& choice, int column, int begin,
                     int end, const double* sums, TBestSoFar& lists) {
    const double* scales = rows.Scales().data();
    const double columnScale = scales[column];
    const double* cuts = lists.ScaledCuts();
    double columnCut = cuts[column];
    for (int at = begin; at < end; at += kScanWidth) {
        const double* const group = sums + (at - begin);
        std::uint64_t kept = Candidates(group, std::min(kScanWidth, end - at), columnCut,
                                        columnScale, cuts + at, scales + at);
        while (kept != 0) {
            const int j = __builtin_ctzll(kept);
            kept &= kept - 1;
            const int row = at + j;
            const double value = rows.FromSum(row, column, group[j]);
            if (std::isnan(value) || (choice.Above && !(value > *choice.Above))) continue;
            lists.Offer(column, {value, row});
            lists.Offer(row, {value, column});
            columnCut = cuts[column];
        }
    }
}

// Offers the pairs of the block of columns from .. from + columns - 1 and the rows before
// rowEnd that come before them, a tile of rows at a time. Where the measure allows, a pair's sum
// decides first whether its value could enter a list; the quotient and the lists see only the
// few pairs that could.
void OfferBlock(const TSimilarityRows& rows, const TTopChoice& choice, int from, int columns,
                int rowEnd, int tileRows, TSimilarityRows::TScratch& scratch,
                std::vector<double>& tile, TBestSoFar& lists) {
    const bool bySums = !rows.Scales().empty();
    rows.StartTiles(from, columns, scratch);
    for (int rowBegin = 0; rowBegin < rowEnd; rowBegin += tileRows) {
        const int stop = std::min(rowEnd, rowBegin + tileRows);
        const int height = stop - rowBegin;
        tile.resize(static_cast<std::size_t>(height) * static_cast<std::size_t>(columns));
        const auto column = [&](int j) {
            return tile.data() + static_cast<std::ptrdiff_t>(j) * height;
        };
        if (bySums) {
            rows.SumTile(rowBegin, stop, scratch, tile.data());
            for (int j = 0; j < columns; ++j) {
                const int rowStop = std::min(stop, from + j);
                if (rowStop > rowBegin)
                    OfferColumnSums(rows, choice, from + j, rowBegin, rowStop, column(j), lists);
            }
            continue;
        }
        rows.ComputeTile(rowBegin, stop, scratch, tile.data());
        for (int j = 0; j < columns; ++j) {
            const int rowStop = std::min(stop, from + j);
            if (rowStop > rowBegin)
                OfferColumnValues(choice, from + j, rowBegin, rowStop, column(j), lists);
        }
    }
}

// The lists of the sets as one, each entity's the best of its lists in every set; the entities
// side by side on every processor, each writing its own place.
TTopLists MergedLists(const std::vector<std::optional<TBestSoFar>>& best, int count, int top) {
    TTopLists lists;
    lists.Starts.assign(static_cast<std::size_t>(count) + 1, 0);
    const auto length = [&](int entity) {
        std::size_t total = 0;
        for (const std::optional<TBestSoFar>& set : best)
            if (set) total += static_cast<std::size_t>(set->Size(entity));
        return std::min(total, static_cast<std::size_t>(top));
    };
    for (int entity = 0; entity < count; ++entity) {
        const auto e = static_cast<std::size_t>(entity);
        lists.Starts[e + 1] = lists.Starts[e] + length(entity);
    }
    lists.Neighbours.resize(lists.Starts.back());
    constexpr std::size_t kMergeEntities = 1024;
    ParallelFor(
        static_cast<std::size_t>(count), kMergeEntities, [&](std::size_t begin, std::size_t end) {
            std::vector<TNeighbour> merged;
            for (std::size_t e = begin; e < end; ++e) {
                const int entity = static_cast<int>(e);
                merged.clear();
                for (const std::optional<TBestSoFar>& set : best)
                    if (set)
                        merged.insert(merged.end(), set->Begin(entity),
                                      set->Begin(entity) + set->Size(entity));
                const auto kept =
                    static_cast<std::ptrdiff_t>(lists.Starts[e + 1] - lists.Starts[e]);
                std::partial_sort(merged.begin(), merged.begin() + kept, merged.end(),
                                  NeighbourBefore);
                std::copy_n(
                    merged.begin(), kept,
                    lists.Neighbours.begin() + static_cast<std::ptrdiff_t>(lists.Starts[e]));
            }
        });
    return lists;
}

}  // namespace

TTopLists TopNeighbours(const TSimilarityRows& rows, const TTopChoice& choice,
                        const std::function<void(double percent)>& progress, int tileRows,
                        int split) {
    const int count = rows.Count();
    const int top = std::max(1, std::min(choice.Top, count - 1));
    const double above = choice.Above ? *choice.Above : -INFINITY;
    // The matrix is symmetric to the bit (its sums and quotients take the same numbers either
    // way round), so only the pairs i < j are computed, each offered to the lists of both in
    // the lists of the processor that computes it, merged at the end. The processors are as
    // many as sets of lists fit.
    const std::size_t listBytes =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(top) * sizeof(TNeighbour);
    const std::size_t sets = std::clamp<std::size_t>(
        kListsBudget / std::max<std::size_t>(listBytes, 1), 1, AvailableProcessors());

    // The columns are the entities from split on; a column's rows are those before it, or with
    // a split those before the split, which makes every block of columns the same work.
    const int blocks = (count - split + kBlockColumns - 1) / kBlockColumns;
    // Built by the processors that fill them, so that they are cleared side by side.
    std::vector<std::optional<TBestSoFar>> best(
        std::min<std::size_t>(sets, static_cast<std::size_t>(blocks)));
    const std::span<const double> scales = rows.Scales();

    // Blocks from the last, the largest (its rows are all those before it), so that the small
    // ones even out the end; each processor takes the next block as it finishes one, with no
    // wait for the others until the last. The calling thread, one of them, tells of the work
    // done every time it passes another of a few steps.
    const auto blockWork = [&](int b) { return split > 0 ? std::int64_t{1} : std::int64_t{b} + 1; };
    const std::int64_t totalWork =
        split > 0 ? blocks : std::int64_t{blocks} * (std::int64_t{blocks} + 1) / 2;
    std::atomic<int> next{blocks - 1};
    std::atomic<std::int64_t> doneWork{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::int64_t toldStep = 0;  // only on the calling thread
    ParallelFor(best.size(), 1, [&](std::size_t begin, std::size_t end) {
        TSimilarityRows::TScratch scratch;
        std::vector<double> tile;
        for (std::size_t set = begin; set < end; ++set) {
            for (int b = next--; b >= 0; b = next--) {
                if (!best[set]) best[set].emplace(count, top, above, scales);
                const int from = split + b * kBlockColumns;
                const int columns = std::min(kBlockColumns, count - from);
                OfferBlock(rows, choice, from, columns, split > 0 ? split : from + columns,
                           tileRows, scratch, tile, *best[set]);
                const std::int64_t done = doneWork += blockWork(b);
                if (progress && std::this_thread::get_id() == caller) {
                    const std::int64_t step = done * kProgressSteps / totalWork;
                    if (step > toldStep && step < kProgressSteps) {
                        toldStep = step;
                        progress(100.0 * static_cast<double>(done) /
                                 static_cast<double>(totalWork));
                    }
                }
            }
        }
    });
    return MergedLists(best, count, top);
}

}  // namespace orbitrelle
