#include "driver/TRatingRows.h"

#include <utility>

#include "platform/Conversions.h"
#include "sims/FieldText.h"

namespace orbitrelle {

TRatingRows::TRatingRows(std::function<const TRatings&()> ratings, bool users, TMeasure measure,
                         int digits)
    : FRatings(std::move(ratings)), FUsers(users), FMeasure(measure), FDigits(digits) {}

void TRatingRows::Row(int node, std::vector<double>& row) {
    if (!FRows) {
        const TRatings& ratings = FRatings();
        // As orbitrelle-sims computes each kind: the other kind's ratings are the features.
        if (FUsers)
            FRows.emplace(FMeasure, TUndefined::Zero, ratings.ByItem(), ratings.ByUser());
        else
            FRows.emplace(FMeasure, TUndefined::Zero, ratings.ByUser(), ratings.ByItem());
    }
    FRows->Compute(node, 1, FScratch, FBlock);
    const auto count = static_cast<std::size_t>(FRows->Count());
    row.resize(count);
    char text[kMaxNumberText];
    for (std::size_t k = 0; k < count; ++k) {
        double value = FBlock(static_cast<Eigen::Index>(k), 0);
        // The number the file holds, read back as the matrix's reader reads it.
        if (FDigits > 0) {
            const char* end = AppendNumber(text, value, FDigits, '.');
            TryStrToFloat(std::string_view(text, static_cast<std::size_t>(end - text)), '.', value);
        }
        row[k] = value;
    }
}

}  // namespace orbitrelle
