#include "sims/TopNeighbours.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/ParallelFor.h"

namespace orbitrelle {

namespace {

// Columns a processor takes at once: with kTopTileRows rows, the tile (a megabyte of doubles)
// and the pieces of the features' columns it reads stay near the processor, and each piece is
// read once for all the columns that rated its feature.
constexpr int kBlockColumns = 32;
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
                for (int b = next--; b >= first; b = next--) {
                    const int from = split + b * kBlockColumns;
                    const int columns = std::min(kBlockColumns, count - from);
                    rows.StartTiles(from, columns, scratch);
                    const int rowEnd = split > 0 ? split : from + columns;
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
