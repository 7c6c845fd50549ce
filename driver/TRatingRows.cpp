/*
 * Computes chosen rows of the users' or items' similarity matrix from the ratings, side by side,
 * passing each value through its written form when digits is positive. The first call of Rows
 * builds FRows, which later calls reuse. Each row is computed as one tile, from its first wanted
 * column to the last.
 */
#include "driver/TRatingRows.h"

#include <utility>

#include "platform/Conversions.h"
#include "platform/ParallelFor.h"
#include "sims/FieldText.h"

namespace orbitrelle {

TRatingRows::TRatingRows(std::function<const TRatings&()> ratings, bool users, TMeasure measure,
                         int digits)
    : FRatings(std::move(ratings)), FUsers(users), FMeasure(measure), FDigits(digits) {}

void TRatingRows::Rows(std::span<const int> nodes, bool fromDiagonal,
                       std::vector<std::vector<double>>& rows) {
    // Built before the parallel part, whose threads then only read it.
    if (!FRows) {
        const TRatings& ratings = FRatings();
        // As orbitrelle-sims computes each kind: the other kind's ratings are the features.
        if (FUsers)
            FRows.emplace(FMeasure, TUndefined::Zero, ratings.ByItem(), ratings.ByUser());
        else
            FRows.emplace(FMeasure, TUndefined::Zero, ratings.ByUser(), ratings.ByItem());
    }
    const TSimilarityRows& similarities = *FRows;
    const int count = similarities.Count();
    const int digits = FDigits;
    ParallelFor(nodes.size(), 1, [&](std::size_t begin, std::size_t end) {
        TSimilarityRows::TScratch scratch;
        std::vector<double> tile;
        char text[kMaxNumberText];
        for (std::size_t r = begin; r < end; ++r) {
            // With five nodes, node 3 from the diagonal has from 3 and a tile of two values, which
            // land in columns 3 and 4 of its row.
            const int from = fromDiagonal ? nodes[r] : 0;
            tile.resize(static_cast<std::size_t>(count - from));
            similarities.StartTiles(nodes[r], 1, scratch);
            similarities.SkipRowsBefore(from, scratch);
            similarities.ComputeTile(from, count, scratch, tile.data());
            std::vector<double>& row = rows[r];
            // A row that already has count values keeps those before from; one that grows gets
            // zeros there.
            row.resize(static_cast<std::size_t>(count));
            for (std::size_t k = 0; k < tile.size(); ++k) {
                double value = tile[k];
                // The number the file holds, read back as the matrix's reader reads it.
                if (digits > 0) {
                    const char* last = AppendNumber(text, value, digits, '.');
                    TryStrToFloat(std::string_view(text, static_cast<std::size_t>(last - text)),
                                  '.', value);
                }
                row[static_cast<std::size_t>(from) + k] = value;
            }
        }
    });
}

}  // namespace orbitrelle
