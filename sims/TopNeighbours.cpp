#include "sims/TopNeighbours.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/ParallelFor.h"

namespace orbitrelle {

namespace {

// Columns a processor takes at once: with kTopTileRows rows, the tile (a megabyte of doubles)
// and the pieces of the features' columns it reads stay near the processor, and each piece is
// read once for all the columns that rated its feature.
constexpr int kBlockColumns = TSimilarityRows::kSumColumns;
// Progress figures in a run at most, each after a slab of the work; a slab gives each
// processor this many blocks at least, so that they end together.
constexpr int kMostSlabs = 40;
constexpr int kBlocksPerProcessor = 8;
// The lists kept side by side may take this much memory, or else what one set of lists takes.
constexpr std::size_t kListsBudget = std::size_t{1} << 30;

// The best neighbours met so far of every entity: a heap each, its front the worst kept.
class TBestSoFar {
  public:
    TBestSoFar(int entities, int top)
        : FTop(top),
          FItems(static_cast<std::size_t>(entities) * static_cast<std::size_t>(top)),
          FSizes(static_cast<std::size_t>(entities), 0),
          FWorst(static_cast<std::size_t>(entities), -INFINITY) {}

    void Offer(int entity, TNeighbour neighbour) noexcept {
        // Most offers lose to a full list: its worst value, kept apart, turns them away without
        // touching the list.
        double& worst = FWorst[static_cast<std::size_t>(entity)];
        if (neighbour.Value < worst) return;
        TNeighbour* const heap = Heap(entity);
        int& size = FSizes[static_cast<std::size_t>(entity)];
        if (size < FTop) {
            heap[size++] = neighbour;
            std::push_heap(heap, heap + size, NeighbourBefore);
        } else if (NeighbourBefore(neighbour, heap[0])) {
            std::pop_heap(heap, heap + size, NeighbourBefore);
            heap[size - 1] = neighbour;
            std::push_heap(heap, heap + size, NeighbourBefore);
        }
        if (size == FTop) worst = heap[0].Value;
    }
    // The value an offer must reach to change the list: -infinity until it is full.
    double Worst(int entity) const noexcept { return FWorst[static_cast<std::size_t>(entity)]; }
    const TNeighbour* Begin(int entity) const noexcept {
        return FItems.data() + static_cast<std::size_t>(entity) * static_cast<std::size_t>(FTop);
    }
    int Size(int entity) const noexcept { return FSizes[static_cast<std::size_t>(entity)]; }

  private:
    TNeighbour* Heap(int entity) noexcept {
        return FItems.data() + static_cast<std::size_t>(entity) * static_cast<std::size_t>(FTop);
    }

    int FTop;
    std::vector<TNeighbour> FItems;
    std::vector<int> FSizes;
    std::vector<double> FWorst;  // of a full list; -infinity until it is full
};

// A pair can change a list only when its value is not below the lesser of the two entities'
// cuts, each max(above, the worst of its list). With its scales folded in, an entity's cut is a
// bound on the pair's sum: cut * scale * the other's scale, which these margins lower far past
// the rounding of the bound and of the value (relative) and past their underflow (absolute).
constexpr double kCutMargin = 1e-12;
constexpr double kCutFloor = 1e-200;
constexpr int kColumns = TSimilarityRows::kSumColumns;

// An entity's cut times its scale, lowered by the relative margin.
inline double ScaledCut(double cut, double scale) {
    const double bound = cut * scale;
    return bound - std::abs(bound) * kCutMargin;
}

// The columns of a row of sums that may change a list (bit j for column j): those not surely
// below both bounds, rowCut * columnScales[j] and columnCuts[j] * rowScale, less the floor. A
// NaN anywhere keeps the pair.
std::uint64_t RowCandidatesPlain(const double* sums, double rowCut, double rowScale,
                                 const double* columnCuts, const double* columnScales) {
    std::uint64_t kept = 0;
    for (int j = 0; j < kColumns; ++j) {
        const auto c = static_cast<std::size_t>(j);
        const bool below = sums[c] < rowCut * columnScales[c] - kCutFloor &&
                           sums[c] < columnCuts[c] * rowScale - kCutFloor;
        if (!below) kept |= std::uint64_t{1} << j;
    }
    return kept;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::uint64_t RowCandidatesAvx2(const double* sums, double rowCut,
                                                                double rowScale,
                                                                const double* columnCuts,
                                                                const double* columnScales) {
    const __m256d cut = _mm256_set1_pd(rowCut);
    const __m256d scale = _mm256_set1_pd(rowScale);
    const __m256d floor = _mm256_set1_pd(kCutFloor);
    std::uint64_t kept = 0;
    for (int j = 0; j < kColumns; j += 4) {
        const auto c = static_cast<std::size_t>(j);
        const __m256d sum = _mm256_loadu_pd(sums + c);
        const __m256d byRow =
            _mm256_sub_pd(_mm256_mul_pd(cut, _mm256_loadu_pd(columnScales + c)), floor);
        const __m256d byColumn =
            _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(columnCuts + c), scale), floor);
        const __m256d keep = _mm256_or_pd(_mm256_cmp_pd(sum, byRow, _CMP_NLT_UQ),
                                          _mm256_cmp_pd(sum, byColumn, _CMP_NLT_UQ));
        kept |= static_cast<std::uint64_t>(_mm256_movemask_pd(keep)) << j;
    }
    return kept;
}

std::uint64_t RowCandidates(const double* sums, double rowCut, double rowScale,
                            const double* columnCuts, const double* columnScales) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? RowCandidatesAvx2(sums, rowCut, rowScale, columnCuts, columnScales)
                : RowCandidatesPlain(sums, rowCut, rowScale, columnCuts, columnScales);
}
#else
std::uint64_t RowCandidates(const double* sums, double rowCut, double rowScale,
                            const double* columnCuts, const double* columnScales) {
    return RowCandidatesPlain(sums, rowCut, rowScale, columnCuts, columnScales);
}
#endif

// Offers the pairs of a block of columns and the rows before rowEnd that come before them,
// judged on their sums.
void OfferBlockBySums(const TSimilarityRows& rows, const TTopChoice& choice, int from, int columns,
                      int rowEnd, int tileRows, TSimilarityRows::TScratch& scratch,
                      std::vector<double>& tile, TBestSoFar& lists) {
    const std::span<const double> scales = rows.Scales();
    const double above = choice.Above ? *choice.Above : -INFINITY;
    const auto cutOf = [&](int entity) { return std::max(above, lists.Worst(entity)); };
    // The columns' cuts, taken anew every few rows: a list's worst only rises, so an old cut
    // keeps more pairs than it must, never fewer. Columns past the block keep every pair,
    // which the offers below leave out.
    constexpr int kFreshRows = 32;
    double columnCuts[kColumns], columnScales[kColumns];
    const auto freshen = [&] {
        for (int j = 0; j < kColumns; ++j) {
            const auto c = static_cast<std::size_t>(j);
            if (j < columns) {
                const auto e = static_cast<std::size_t>(from + j);
                columnScales[c] = scales[e];
                columnCuts[c] = ScaledCut(cutOf(from + j), scales[e]);
            } else {
                columnScales[c] = columnCuts[c] = NAN;
            }
        }
    };
    rows.StartSums(from, columns, scratch);
    for (int rowBegin = 0; rowBegin < rowEnd; rowBegin += tileRows) {
        const int stop = std::min(rowEnd, rowBegin + tileRows);
        rows.AddSums(rowBegin, stop, scratch, tile.data());
        for (int i = rowBegin; i < stop; ++i) {
            if ((i - rowBegin) % kFreshRows == 0) freshen();
            double* const sums = tile.data() + static_cast<std::ptrdiff_t>(i - rowBegin) * kColumns;
            const double scale = scales[static_cast<std::size_t>(i)];
            std::uint64_t kept =
                RowCandidates(sums, ScaledCut(cutOf(i), scale), scale, columnCuts, columnScales);
            while (kept != 0) {
                const int j = __builtin_ctzll(kept);
                kept &= kept - 1;
                const int entity = from + j;
                if (j >= columns || i >= entity) continue;
                const double value = rows.FromSum(i, entity, sums[j]);
                if (std::isnan(value) || (choice.Above && !(value > *choice.Above))) continue;
                lists.Offer(entity, {value, i});
                lists.Offer(i, {value, entity});
            }
            std::fill_n(sums, kColumns, 0.0);
        }
    }
}

}  // namespace

TTopLists TopNeighbours(const TSimilarityRows& rows, const TTopChoice& choice,
                        const std::function<void(double percent)>& progress, int tileRows,
                        int split) {
    const int count = rows.Count();
    const int top = std::max(1, std::min(choice.Top, count - 1));
    // The matrix is symmetric to the bit (its sums and quotients take the same numbers either
    // way round), so only the pairs i < j are computed, each offered to the lists of both: j's
    // while its column is computed, i's in the lists of the processor that computes it, merged
    // at the end. The processors are as many as sets of lists fit.
    const std::size_t listBytes =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(top) * sizeof(TNeighbour);
    const std::size_t sets = std::clamp<std::size_t>(
        kListsBudget / std::max<std::size_t>(listBytes, 1), 1, AvailableProcessors());
    // The columns are the entities from split on; a column's rows are those before it, or with
    // a split those before the split, which makes every block of columns the same work.
    const int blocks = (count - split + kBlockColumns - 1) / kBlockColumns;
    const auto blockWork = [&](int b) { return split > 0 ? 1.0 : b + 1.0; };
    std::vector<TBestSoFar> best;
    best.reserve(sets);
    for (std::size_t s = 0; s < std::min<std::size_t>(sets, static_cast<std::size_t>(blocks)); ++s)
        best.emplace_back(count, top);

    // Where the measure allows, a pair's sum decides first whether its value could enter a
    // list; the quotient and the lists see only the few pairs that could.
    const bool bySums = !rows.Scales().empty();
    static_assert(kBlockColumns == kColumns);

    // Blocks from the last, the largest (its rows are all those before it), so that the small
    // ones even out the ends of the slabs.
    const double totalWork = split > 0 ? blocks : 0.5 * static_cast<double>(blocks) * (blocks + 1);
    double doneWork = 0;
    int nextBlock = blocks - 1;
    const int slabs = std::clamp(
        blocks / (kBlocksPerProcessor * static_cast<int>(std::max<std::size_t>(best.size(), 1))), 1,
        kMostSlabs);
    for (int slab = 0; slab < slabs && nextBlock >= 0; ++slab) {
        int last = nextBlock;
        double slabWork = 0;
        const double share = totalWork * (slab + 1) / slabs - doneWork;
        while (last >= 0 && (slabWork < share || last == nextBlock)) slabWork += blockWork(last--);
        const int first = last + 1;
        std::atomic<int> next{nextBlock};
        ParallelFor(best.size(), 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t set = begin; set < end; ++set) {
                TBestSoFar& lists = best[set];
                TSimilarityRows::TScratch scratch;
                std::vector<double> tile;
                // Zeroed once: each row is zeroed again after its use.
                if (bySums) tile.assign(static_cast<std::size_t>(tileRows) * kColumns, 0.0);
                for (int b = next--; b >= first; b = next--) {
                    const int from = split + b * kBlockColumns;
                    const int columns = std::min(kBlockColumns, count - from);
                    const int rowEnd = split > 0 ? split : from + columns;
                    if (bySums) {
                        OfferBlockBySums(rows, choice, from, columns, rowEnd, tileRows, scratch,
                                         tile, lists);
                        continue;
                    }
                    rows.StartTiles(from, columns, scratch);
                    for (int rowBegin = 0; rowBegin < rowEnd; rowBegin += tileRows) {
                        const int stop = std::min(rowEnd, rowBegin + tileRows);
                        const int height = stop - rowBegin;
                        tile.resize(static_cast<std::size_t>(height * columns));
                        rows.ComputeTile(rowBegin, stop, scratch, tile.data());
                        for (int j = 0; j < columns; ++j) {
                            const int entity = from + j;
                            const double* column =
                                tile.data() + static_cast<std::ptrdiff_t>(j) * height;
                            for (int i = rowBegin; i < std::min(stop, entity); ++i) {
                                const double value = column[i - rowBegin];
                                if (std::isnan(value) || (choice.Above && !(value > *choice.Above)))
                                    continue;
                                lists.Offer(entity, {value, i});
                                lists.Offer(i, {value, entity});
                            }
                        }
                    }
                }
            }
        });
        doneWork += slabWork;
        nextBlock = last;
        if (nextBlock >= 0 && progress) progress(100.0 * doneWork / totalWork);
    }

    TTopLists lists;
    lists.Starts.assign(static_cast<std::size_t>(count) + 1, 0);
    std::vector<TNeighbour> merged;
    for (int entity = 0; entity < count; ++entity) {
        merged.clear();
        for (const TBestSoFar& set : best)
            merged.insert(merged.end(), set.Begin(entity), set.Begin(entity) + set.Size(entity));
        const auto kept = std::min(merged.size(), static_cast<std::size_t>(top));
        std::partial_sort(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(kept),
                          merged.end(), NeighbourBefore);
        lists.Neighbours.insert(lists.Neighbours.end(), merged.begin(),
                                merged.begin() + static_cast<std::ptrdiff_t>(kept));
        lists.Starts[static_cast<std::size_t>(entity) + 1] = lists.Neighbours.size();
    }
    return lists;
}

}  // namespace orbitrelle
