#include "sims/TRatings.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TFirstError.h"
#include "table/TFieldSplitter.h"
#include "table/TextMatrixLines.h"

namespace orbitrelle {

namespace {

struct TParsedUser {
    std::string Name;
    std::size_t Chunk = 0;
    std::size_t First = 0;  // the user's ratings in the chunk's arrays
    std::size_t Count = 0;
};

// The ratings of a run of consecutive lines, in line order.
struct TChunk {
    std::vector<int> Items;
    std::vector<double> Values;
};

// Lines per chunk: a few chunks per processor, so uneven lines even out, but enough fields in
// each that a thread is worth its start.
std::size_t ChunkLines(std::size_t lines, int items) {
    const std::size_t chunks = 4 * static_cast<std::size_t>(AvailableProcessors());
    const std::size_t worthwhile = kStepsPerThread / static_cast<std::size_t>(std::max(items, 1));
    return std::max<std::size_t>({1, (lines + chunks - 1) / chunks, worthwhile});
}

}  // namespace

TRatings::TRatings(const TStringList& lines) {
    if (lines.Count() == 0) return;
    TFieldSplitter splitter;
    try {
        ParseMatrixHeader(lines[0], splitter, [&](std::string_view name) {
            RefuseExistingName(FItems, "column", name);
            FItems.Add(name);
        });
    } catch (Exception& e) {
        e.Context().Line = 1;
        throw;
    }
    const int items = FItems.Count();

    // Lines are parsed side by side, a chunk stopping at its first bad line, then taken in line
    // order, so names are checked and errors raised as the table raises them.
    std::vector<TParsedUser> parsed(static_cast<std::size_t>(lines.Count() - 1));
    const std::size_t chunkLines = ChunkLines(parsed.size(), items);
    std::vector<TChunk> chunks((parsed.size() + chunkLines - 1) / chunkLines);
    const char separator = DecimalSeparator();
    TFirstError firstError;
    ParallelFor(chunks.size(), 1, [&](std::size_t begin, std::size_t end) {
        TFieldSplitter lineSplitter;
        for (std::size_t c = begin; c < end; ++c) {
            TChunk& chunk = chunks[c];
            const std::size_t last = std::min(parsed.size(), (c + 1) * chunkLines);
            for (std::size_t k = c * chunkLines; k < last; ++k) {
                TParsedUser& user = parsed[k];
                user.Chunk = c;
                user.First = chunk.Items.size();
                try {
                    ParseMatrixLine(
                        lines[static_cast<int>(k + 1)], items, separator, lineSplitter,
                        [&](std::string_view name) { user.Name.assign(name); },
                        [&](int item, double value) {
                            chunk.Items.push_back(item);
                            chunk.Values.push_back(value);
                        });
                } catch (...) {
                    firstError.Keep(k);
                    break;
                }
                user.Count = chunk.Items.size() - user.First;
            }
        }
    });

    // Column u of FByUser holds user u's ratings in item order, as the fields come.
    std::vector<int> starts;
    starts.reserve(parsed.size() + 1);
    starts.push_back(0);
    TakeParsedLines(parsed, firstError, FUsers, [&](std::size_t k) {
        starts.push_back(starts.back() + static_cast<int>(parsed[k].Count));
    });
    const auto ratings = static_cast<std::size_t>(starts.back());
    std::vector<int> itemIndices(ratings);
    std::vector<double> values(ratings);
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        const TParsedUser& user = parsed[k];
        const TChunk& chunk = chunks[user.Chunk];
        const auto to = static_cast<std::ptrdiff_t>(starts[k]);
        const auto from = static_cast<std::ptrdiff_t>(user.First);
        const auto count = static_cast<std::ptrdiff_t>(user.Count);
        std::copy_n(chunk.Items.begin() + from, count, itemIndices.begin() + to);
        std::copy_n(chunk.Values.begin() + from, count, values.begin() + to);
    }
    FByUser = Eigen::Map<const TSparseMatrix>(items, static_cast<int>(parsed.size()),
                                              static_cast<int>(ratings), starts.data(),
                                              itemIndices.data(), values.data());
    FByItem = FByUser.transpose();
}

}  // namespace orbitrelle
