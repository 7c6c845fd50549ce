#include "sims/WriteTopList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ParallelFor.h"
#include "sims/FieldText.h"

namespace orbitrelle {

namespace {

// Columns a processor takes at once, and columns between two progress figures at most.
constexpr int kBatchColumns = 8;
constexpr int kSlabBatches = 512;

struct TNeighbour {
    double Value;
    int Index;
};

// a comes before b in a list: greater, or equal and of a lower index.
bool Before(const TNeighbour& a, const TNeighbour& b) noexcept {
    return a.Value > b.Value || (a.Value == b.Value && a.Index < b.Index);
}

// The best of column (count values, self left out) into best, best first.
void ChooseBest(const double* column, int count, int self, const TTopChoice& choice,
                std::vector<TNeighbour>& best) {
    best.clear();
    const auto top = static_cast<std::size_t>(choice.Top);
    // A heap whose front is the worst kept; indices rise, so an equal value never displaces.
    for (int i = 0; i < count; ++i) {
        const double value = column[i];
        if (i == self || std::isnan(value)) continue;
        if (choice.Above && !(value > *choice.Above)) continue;
        if (best.size() == top) {
            if (!(value > best.front().Value)) continue;
            std::pop_heap(best.begin(), best.end(), Before);
            best.back() = {value, i};
        } else {
            best.push_back({value, i});
        }
        std::push_heap(best.begin(), best.end(), Before);
    }
    std::sort_heap(best.begin(), best.end(), Before);
}

}  // namespace

void WriteTopList(TFileWriter& writer, const TSimilarityRows& rows, const THashedStringList& names,
                  std::string_view corner, const TTopChoice& choice, int digits, char separator,
                  TConsole& console) {
    writer.Write(std::string(corner) + ",neighbour,similarity\r\n");
    const int count = rows.Count();
    const int batches = (count + kBatchColumns - 1) / kBatchColumns;
    const unsigned processors = AvailableProcessors();
    for (int firstBatch = 0; firstBatch < batches; firstBatch += kSlabBatches) {
        const int slabBatches = std::min(kSlabBatches, batches - firstBatch);
        std::vector<std::string> pieces(static_cast<std::size_t>(slabBatches));
        std::atomic<int> next{0};
        // Each thread takes the next batch as it is free: columns differ much in their work.
        const std::size_t threads = std::min<std::size_t>(processors, pieces.size());
        ParallelFor(threads, 1, [&](std::size_t, std::size_t) {
            TSimilarityRows::TScratch scratch;
            Eigen::MatrixXd block;
            std::vector<TNeighbour> best;
            std::string entity;
            char number[kMaxNumberText];
            for (int b = next++; b < slabBatches; b = next++) {
                std::string& text = pieces[static_cast<std::size_t>(b)];
                const int from = (firstBatch + b) * kBatchColumns;
                const int columns = std::min(kBatchColumns, count - from);
                for (int j = 0; j < columns; ++j) {
                    const int self = from + j;
                    rows.Compute(self, 1, scratch, block);
                    ChooseBest(block.data(), count, self, choice, best);
                    entity.clear();
                    AppendListField(entity, names[self]);
                    entity += ',';
                    for (const TNeighbour& neighbour : best) {
                        text += entity;
                        AppendListField(text, names[neighbour.Index]);
                        text += ',';
                        text.append(number,
                                    AppendNumber(number, neighbour.Value, digits, separator));
                        text += "\r\n";
                    }
                }
            }
        });
        for (const std::string& piece : pieces) writer.Write(piece);
        const int done = std::min(count, (firstBatch + slabBatches) * kBatchColumns);
        if (done < count) console.Progress(100.0 * done / count);
    }
    console.FinalProgress();
}

}  // namespace orbitrelle
