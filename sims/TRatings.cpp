/*
 * Builds sparse ratings in two orientations, one column per user and one column per item, from
 * text lines, from parallel arrays of pairs, or from a rating list that already holds both. The
 * first two constructors count ratings per user, turn the counts into column starts, fill index
 * and value arrays and copy them into FByUser, whose transpose gives FByItem. Matrix indices are
 * positions in the name lists, so names and columns must keep one order. Parallel ranges write to
 * slots of their own; errors and repeated pairs go through one shared object that settles which is
 * reported.
 */
#include "sims/TRatings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TFirstError.h"
#include "program/ProgramRun.h"
#include "table/TFieldSplitter.h"
#include "table/TextMatrixLines.h"

namespace orbitrelle {

namespace {

// Locates one line's ratings by chunk number and offset instead of by pointer, because the chunk's
// vectors may reallocate while later lines are appended.
struct TParsedUser {
    std::string Name;
    std::size_t Chunk = 0;
    std::size_t First = 0;  // the user's ratings in the chunk's arrays
    std::size_t Count = 0;
};

// The ratings of a run of consecutive lines, in line order.
struct TChunk {
    // Items and Values grow together: entry i of both describes the same rating.
    std::vector<int> Items;
    std::vector<double> Values;
};

// Lines per chunk: a few chunks per processor, so uneven lines even out, but enough fields in
// each that a thread is worth its start.
std::size_t ChunkLines(std::size_t lines, int items) {
    const std::size_t chunks = 4 * static_cast<std::size_t>(AvailableProcessors());
    // A header without items counts as one item, which avoids dividing by zero.
    const std::size_t worthwhile = kStepsPerThread / static_cast<std::size_t>(std::max(items, 1));
    // The quotient rounds up: with 4 processors, 1000 lines in 16 chunks give 63 lines each,
    // unless worthwhile is larger. The 1 keeps the result usable as a divisor when there are no
    // lines.
    return std::max<std::size_t>({1, (lines + chunks - 1) / chunks, worthwhile});
}

}  // namespace

TRatings::TRatings(const TStringList& lines) {
    // Without this return, Count() - 1 below would turn into a huge size.
    if (lines.Count() == 0) return;
    TFieldSplitter splitter;
    try {
        ParseMatrixHeader(lines[0], splitter, [&](std::string_view name) {
            RefuseExistingName(FItems, "column", name);
            FItems.Add(name);
        });
    } catch (Exception& e) {
        // The exception is caught by reference and rethrown with a bare throw, so it keeps its own
        // type and carries the line number along.
        e.Context().Line = 1;
        throw;
    }
    const int items = FItems.Count();

    // Lines are parsed side by side, a chunk stopping at its first bad line, then taken in line
    // order, so names are checked and errors raised as the table raises them.
    std::vector<TParsedUser> parsed(static_cast<std::size_t>(lines.Count() - 1));
    const std::size_t chunkLines = ChunkLines(parsed.size(), items);
    // Rounded up so that a partial last chunk counts: 10 lines in chunks of 4 make 3 chunks, the
    // last with 2 lines.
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
                    // Values read before the failure may remain in the chunk, but this user's
                    // Count stays 0, so nothing refers to them.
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
    // Each start builds on the one before, so lines must arrive in ascending order: counts 2, 0, 3
    // give starts 0, 2, 2, 5, an empty user taking an empty column.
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
    // The map only views the local vectors; the assignment copies them, so the matrix outlives
    // this constructor.
    FByUser = Eigen::Map<const TSparseMatrix>(items, static_cast<int>(parsed.size()),
                                              static_cast<int>(ratings), starts.data(),
                                              itemIndices.data(), values.data());
    FByItem = FByUser.transpose();
}

TRatings::TRatings(std::span<const std::string> users, std::span<const std::string> items,
                   std::span<const int> userOf, std::span<const int> itemOf,
                   std::span<const double> values) {
    for (const std::string& name : users) {
        RefuseExistingName(FUsers, "user", name);
        FUsers.Add(name);
    }
    for (const std::string& name : items) {
        RefuseExistingName(FItems, "item", name);
        FItems.Add(name);
    }
    // The places of each user's ratings, the user's in list order, then by item.
    const auto userCount = static_cast<std::size_t>(FUsers.Count());
    // Counts go one slot beyond their user so that the running sum turns them into starts. For
    // users 1, 0, 0, 1 with the last value NaN, the counts 0, 2, 1 become 0, 2, 3.
    std::vector<int> starts(userCount + 1, 0);
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!std::isnan(values[k])) ++starts[static_cast<std::size_t>(userOf[k]) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::size_t> places(static_cast<std::size_t>(starts.back()));
    // A separate cursor per user, since starts must stay unchanged for the sort ranges and the
    // matrix.
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Must skip exactly what the counting pass skipped, or a user's places would spill into
        // the next user's.
        if (!std::isnan(values[k]))
            places[static_cast<std::size_t>(next[static_cast<std::size_t>(userOf[k])]++)] = k;
    }
    std::vector<int> itemIndices(places.size());
    std::vector<double> ratingValues(places.size());
    // The repeated pair whose second place comes first, as a reader going down the list meets it.
    std::atomic<std::size_t> firstRepeat{values.size()};
    ParallelFor(userCount, kStepsPerThread / 64, [&](std::size_t begin, std::size_t end) {
        for (std::size_t u = begin; u < end; ++u) {
            const auto first = places.begin() + starts[u];
            const auto last = places.begin() + starts[u + 1];
            // Stability keeps equal items in list order, so of two neighbours with the same item
            // the right one is the later place.
            std::stable_sort(first, last,
                             [&](std::size_t a, std::size_t b) { return itemOf[a] < itemOf[b]; });
            for (auto at = first; at != last; ++at) {
                const auto k = static_cast<std::size_t>(at - places.begin());
                itemIndices[k] = itemOf[*at];
                ratingValues[k] = values[*at];
                if (at == first || itemOf[*(at - 1)] != itemOf[*at]) continue;
                const std::size_t second = *at;
                std::size_t seen = firstRepeat.load();
                // Lowers the shared minimum only. A failed exchange reloads seen, so the loop ends
                // once another thread has stored a place as small. Offers of 2, 4 and 3 leave 2 in
                // whatever order they come.
                while (second < seen && !firstRepeat.compare_exchange_weak(seen, second)) {
                }
            }
        }
    });
    // The initial values.size() still standing means that no pair was repeated.
    if (const std::size_t second = firstRepeat.load(); second < values.size()) {
        const auto u = static_cast<std::size_t>(userOf[second]);
        // The earlier place of the pair: the one before it among the user's, sorted stably.
        std::size_t earlier = 0;
        // As second is the smallest repeating place, it is the pair's second occurrence, and the
        // first match in the sorted range is its first.
        for (int k = starts[u]; k < starts[u + 1]; ++k) {
            const std::size_t place = places[static_cast<std::size_t>(k)];
            if (itemOf[place] == itemOf[second]) {
                earlier = place;
                break;
            }
        }
        throw Exception("user " + Quoted(FUsers[userOf[second]]) + " rates item " +
                        Quoted(FItems[itemOf[second]]) + " twice: ratings " +
                        std::to_string(earlier + 1) + " and " + std::to_string(second + 1));
    }
    // Reached only without repeats, so the item indices in each column are strictly ascending.
    FByUser = Eigen::Map<const TSparseMatrix>(FItems.Count(), FUsers.Count(),
                                              static_cast<int>(places.size()), starts.data(),
                                              itemIndices.data(), ratingValues.data());
    FByItem = FByUser.transpose();
}

namespace {

// rows as the columns of matrix (inner x rows.Rows()), the bytes copied on every processor.
void CopyRows(const TCompressedRows& rows, int inner, TSparseMatrix& matrix) {
    // Compressed rows and compressed columns share one layout, so row r becomes column r without
    // reordering. The sizes must be set before the pointers are taken, as resizing may reallocate
    // the arrays.
    matrix.resize(inner, rows.Rows());
    matrix.resizeNonZeros(static_cast<Eigen::Index>(rows.Indices.size()));
    std::copy(rows.Starts.begin(), rows.Starts.end(), matrix.outerIndexPtr());
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    // Rounded up: 2,500,000 entries make 3 pieces of up to 1,048,576, and the min below cuts the
    // last one at the end.
    const std::size_t pieces = (rows.Indices.size() + kPiece - 1) / kPiece;
    ParallelFor(pieces, 1, [&](std::size_t begin, std::size_t end) {
        const std::size_t from = begin * kPiece;
        const std::size_t to = std::min(rows.Indices.size(), end * kPiece);
        std::copy(rows.Indices.begin() + static_cast<std::ptrdiff_t>(from),
                  rows.Indices.begin() + static_cast<std::ptrdiff_t>(to),
                  matrix.innerIndexPtr() + from);
        std::copy(rows.Values.begin() + static_cast<std::ptrdiff_t>(from),
                  rows.Values.begin() + static_cast<std::ptrdiff_t>(to), matrix.valuePtr() + from);
    });
}

}  // namespace

TRatings::TRatings(const TRatingList& list) {
    // Names come first because their counts give the inner sizes of the two matrices. Both
    // orientations are copied from the list, so no transpose is needed.
    for (int u = 0; u < list.Users().Count(); ++u) FUsers.Add(list.Users()[u]);
    for (int k = 0; k < list.Items().Count(); ++k) FItems.Add(list.Items()[k]);
    CopyRows(list.ByUser(), FItems.Count(), FByUser);
    CopyRows(list.ByItem(), FUsers.Count(), FByItem);
}

}  // namespace orbitrelle
