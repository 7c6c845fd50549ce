#include "sims/TSimilarityRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/Exceptions.h"

namespace orbitrelle {

namespace {

// Marks a cell without a similarity; the end of ComputeTile replaces it with the value chosen for
// undefined ones.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// A copy of matrix with every stored value v replaced by change(entity, v), where the entity is
// the row (byFeature) or the column (byEntity) of the entry.
template <typename Change>
TSparseMatrix Changed(const TSparseMatrix& matrix, bool entityIsColumn, Change&& change) {
    // The copy keeps every entry at its place, even where the new value is 0. AddProducts relies
    // on this: one place in the index arrays fits the values of all matrices derived from the same
    // source.
    TSparseMatrix result = matrix;
    for (int outer = 0; outer < result.outerSize(); ++outer) {
        for (TSparseMatrix::InnerIterator it(result, outer); it; ++it)
            it.valueRef() = change(entityIsColumn ? outer : it.index(), it.value());
    }
    return result;
}

// One home for the quotient, so that a value from a tile and one from its sum alone agree.
inline double CosineOf(double dot, double rowNorm, double columnNorm) {
    return dot / (rowNorm * columnNorm);
}

}  // namespace

std::string_view MeasureName(TMeasure measure) {
    switch (measure) {
        case TMeasure::Cosine:
            return "cosine";
        case TMeasure::Pearson:
            return "pearson";
        case TMeasure::Jaccard:
            return "jaccard";
    }
    return "";
}

TMeasure MeasureNamed(std::string_view name) {
    for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard})
        if (name == MeasureName(measure)) return measure;
    throw EConvertError("measure " + Quoted(name) + " is none of cosine, pearson, jaccard");
}

std::string_view UndefinedName(TUndefined undefined) {
    return undefined == TUndefined::Zero ? "zero" : "empty";
}

TSimilarityRows::TSimilarityRows(TMeasure measure, TUndefined undefined,
                                 const TSparseMatrix& byFeature, const TSparseMatrix& byEntity)
    : FMeasure(measure),
      FUndefined(undefined),
      FUndefinedValue(undefined == TUndefined::Zero ? 0.0 : kUndefined),
      FCount(static_cast<int>(byEntity.cols())),
      FByFeature(byFeature),
      FByEntity(byEntity) {
    const auto count = static_cast<std::size_t>(FCount);
    FDefined.assign(count, 0);
    std::vector<double> means(count, 0.0);
    for (int e = 0; e < FCount; ++e) {
        const auto k = static_cast<std::size_t>(e);
        double sum = 0.0;
        double squares = 0.0;
        int rated = 0;
        for (TSparseMatrix::InnerIterator it(byEntity, e); it; ++it) {
            sum += it.value();
            squares += it.value() * it.value();
            ++rated;
        }
        switch (measure) {
            case TMeasure::Cosine:
                FNorms.push_back(std::sqrt(squares));
                FDefined[k] = FNorms.back() > 0.0;
                break;
            case TMeasure::Pearson: {
                means[k] = sum / rated;
                double spread = 0.0;
                for (TSparseMatrix::InnerIterator it(byEntity, e); it; ++it)
                    spread += (it.value() - means[k]) * (it.value() - means[k]);
                FDefined[k] = rated >= 2 && spread > 0.0;
                break;
            }
            case TMeasure::Jaccard:
                FRated.push_back(rated);
                FDefined[k] = rated > 0;
                break;
        }
    }
    if (measure == TMeasure::Cosine) {
        // Within these a product of two norms, and its share of a bound, stay far inside the
        // normal doubles.
        constexpr double kLeastScale = 1e-60, kMostScale = 1e60;
        FScales.assign(count, kUndefined);
        for (std::size_t e = 0; e < count; ++e) {
            if (FDefined[e] && FNorms[e] > kLeastScale && FNorms[e] < kMostScale)
                FScales[e] = FNorms[e];
        }
        return;
    }
    const auto one = [](int, double) { return 1.0; };
    FPatternByFeature = Changed(byFeature, false, one);
    FPatternByEntity = Changed(byEntity, true, one);
    if (measure != TMeasure::Pearson) return;
    const auto centred = [&](int e, double v) { return v - means[static_cast<std::size_t>(e)]; };
    FCentredByFeature = Changed(byFeature, false, centred);
    FCentredByEntity = Changed(byEntity, true, centred);
    const auto square = [](int, double v) { return v * v; };
    FSquaresByFeature = Changed(FCentredByFeature, false, square);
    FSquaresByEntity = Changed(FCentredByEntity, true, square);
}

void TSimilarityRows::Compute(int begin, int count, TScratch& scratch,
                              Eigen::MatrixXd& block) const {
    // One column per requested entity and one row for each entity; ComputeTile writes into this
    // storage column by column.
    block.resize(FCount, count);
    StartTiles(begin, count, scratch);
    ComputeTile(0, FCount, scratch, block.data());
}

void TSimilarityRows::StartTiles(int begin, int count, TScratch& scratch) const {
    scratch.Begin = begin;
    scratch.Count = count;
    scratch.Columns.clear();
    scratch.Places.clear();
    scratch.Next.clear();
    scratch.Ends.clear();
    const int* featureStarts = FByFeature.outerIndexPtr();
    SortRatings(begin, count, scratch);
    for (const TScratch::TRating& rating : scratch.Order) {
        scratch.Columns.push_back(rating.Column);
        scratch.Places.push_back(rating.Place);
        scratch.Next.push_back(featureStarts[rating.Feature]);
        scratch.Ends.push_back(featureStarts[rating.Feature + 1]);
    }
    scratch.Stops.resize(scratch.Next.size());
}

void TSimilarityRows::SkipRowsBefore(int row, TScratch& scratch) const {
    const int* entities = FByFeature.innerIndexPtr();
    for (std::size_t r = 0; r < scratch.Next.size(); ++r)
        scratch.Next[r] = static_cast<int>(
            std::lower_bound(entities + scratch.Next[r], entities + scratch.Ends[r], row) -
            entities);
}

void TSimilarityRows::SortRatings(int begin, int count, TScratch& scratch) const {
    const int* entityStarts = FByEntity.outerIndexPtr();
    const int* features = FByEntity.innerIndexPtr();
    // The columns' ratings by feature, and by column within a feature: the entities of a
    // feature in a tile are read once for all the columns that rated it. Each column still
    // takes its features in their order.
    scratch.Order.clear();
    for (int j = 0; j < count; ++j) {
        for (int place = entityStarts[begin + j]; place < entityStarts[begin + j + 1]; ++place)
            scratch.Order.push_back({features[place], j, place});
    }
    std::sort(scratch.Order.begin(), scratch.Order.end(),
              [](const TScratch::TRating& a, const TScratch::TRating& b) {
                  return a.Feature != b.Feature ? a.Feature < b.Feature : a.Column < b.Column;
              });
}

namespace {

// The first place in entities[from .. stop) (ascending) whose entity is at least limit. Found by
// galloping from the front before the walk that reads the same places, so that the walk tests
// only its count and the search touches little past what the walk reads.
int FirstAtLeast(const int* entities, int from, int stop, int limit) {
    if (from == stop || entities[from] >= limit) return from;
    int low = from;  // entities[low] < limit
    for (int step = 1;; step *= 2) {
        if (step >= stop - low || entities[low + step] >= limit) {
            const int high = step >= stop - low ? stop : low + step;
            return static_cast<int>(std::lower_bound(entities + low + 1, entities + high, limit) -
                                    entities);
        }
        low += step;
    }
}

}  // namespace

void TSimilarityRows::SumTile(int rowBegin, int rowEnd, TScratch& scratch, double* tile) const {
    const auto cells =
        static_cast<std::size_t>(rowEnd - rowBegin) * static_cast<std::size_t>(scratch.Count);
    std::fill_n(tile, cells, 0.0);
    AddProducts(FByFeature.valuePtr(), FByEntity.valuePtr(), rowBegin, rowEnd, true, scratch, tile);
    std::copy(scratch.Stops.begin(), scratch.Stops.end(), scratch.Next.begin());
}

double TSimilarityRows::FromSum(int row, int column, double sum) const noexcept {
    const auto i = static_cast<std::size_t>(row);
    const auto j = static_cast<std::size_t>(column);
    const double value = CosineOf(sum, FNorms[i], FNorms[j]);
    return FDefined[i] && FDefined[j] && std::isfinite(value) ? value : FUndefinedValue;
}

void TSimilarityRows::AddProducts(const double* lhs, const double* rhs, int rowBegin, int rowEnd,
                                  bool findStops, TScratch& scratch, double* tile) const {
    // As a sparse times sparse product into a dense block does: features in their order, each
    // adding its products to the cells from 0, so every sum runs over the features in the order
    // of the formula; only the rows of the tile at a time. The ratings of one feature are side
    // by side (in the columns' order), and one walk down the feature's entities in the tile
    // serves two columns at a time.
    const int* entities = FByFeature.innerIndexPtr();
    const auto rows = static_cast<std::ptrdiff_t>(rowEnd - rowBegin);
    const std::size_t ratings = scratch.Next.size();
    for (std::size_t first = 0; first < ratings;) {
        std::size_t last = first + 1;
        while (last < ratings && scratch.Ends[last] == scratch.Ends[first]) ++last;
        const int from = scratch.Next[first];
        // Where the walk leaves the tile, found before it, so that it tests only its count.
        const int to = findStops ? FirstAtLeast(entities, from, scratch.Ends[first], rowEnd)
                                 : scratch.Stops[first];
        std::size_t r = first;
        for (; r + 2 <= last; r += 2) {
            double* const a = tile + scratch.Columns[r] * rows;
            double* const b = tile + scratch.Columns[r + 1] * rows;
            const double ya = rhs[scratch.Places[r]];
            const double yb = rhs[scratch.Places[r + 1]];
            for (int at = from; at < to; ++at) {
                const std::ptrdiff_t i = entities[at] - rowBegin;
                const double x = lhs[at];
                a[i] += x * ya;
                b[i] += x * yb;
            }
        }
        if (r < last) {
            double* const a = tile + scratch.Columns[r] * rows;
            const double ya = rhs[scratch.Places[r]];
            for (int at = from; at < to; ++at) a[entities[at] - rowBegin] += lhs[at] * ya;
        }
        if (findStops)
            std::fill(scratch.Stops.begin() + static_cast<std::ptrdiff_t>(first),
                      scratch.Stops.begin() + static_cast<std::ptrdiff_t>(last), to);
        first = last;
    }
}

void TSimilarityRows::ComputeTile(int rowBegin, int rowEnd, TScratch& scratch, double* tile) const {
    const int rows = rowEnd - rowBegin;
    const int count = scratch.Count;
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(count);
    std::fill_n(tile, cells, 0.0);
    const auto rowOf = [&](int i) { return static_cast<std::size_t>(i); };
    switch (FMeasure) {
        case TMeasure::Cosine: {
            AddProducts(FByFeature.valuePtr(), FByEntity.valuePtr(), rowBegin, rowEnd, true,
                        scratch, tile);
            for (int j = 0; j < count; ++j) {
                const double norm = FNorms[rowOf(scratch.Begin + j)];
                double* column = tile + static_cast<std::ptrdiff_t>(j) * rows;
                for (int i = rowBegin; i < rowEnd; ++i)
                    column[i - rowBegin] = CosineOf(column[i - rowBegin], FNorms[rowOf(i)], norm);
            }
            break;
        }
        case TMeasure::Pearson: {
            scratch.LeftSquares.assign(cells, 0.0);
            scratch.RightSquares.assign(cells, 0.0);
            scratch.Common.assign(cells, 0.0);
            AddProducts(FCentredByFeature.valuePtr(), FCentredByEntity.valuePtr(), rowBegin, rowEnd,
                        true, scratch, tile);
            // Sums over the features both rated: the squares of one side where the other has a
            // rating.
            AddProducts(FSquaresByFeature.valuePtr(), FPatternByEntity.valuePtr(), rowBegin, rowEnd,
                        false, scratch, scratch.LeftSquares.data());
            AddProducts(FPatternByFeature.valuePtr(), FSquaresByEntity.valuePtr(), rowBegin, rowEnd,
                        false, scratch, scratch.RightSquares.data());
            AddProducts(FPatternByFeature.valuePtr(), FPatternByEntity.valuePtr(), rowBegin, rowEnd,
                        false, scratch, scratch.Common.data());
            for (std::size_t c = 0; c < cells; ++c) {
                tile[c] = scratch.Common[c] < 2.0 ? kUndefined
                                                  : tile[c] / (std::sqrt(scratch.LeftSquares[c]) *
                                                               std::sqrt(scratch.RightSquares[c]));
            }
            break;
        }
        case TMeasure::Jaccard: {
            AddProducts(FPatternByFeature.valuePtr(), FPatternByEntity.valuePtr(), rowBegin, rowEnd,
                        true, scratch, tile);
            for (int j = 0; j < count; ++j) {
                const double rated = FRated[rowOf(scratch.Begin + j)];
                double* column = tile + static_cast<std::ptrdiff_t>(j) * rows;
                for (int i = rowBegin; i < rowEnd; ++i)
                    column[i - rowBegin] =
                        column[i - rowBegin] / (FRated[rowOf(i)] + rated - column[i - rowBegin]);
            }
            break;
        }
    }
    std::copy(scratch.Stops.begin(), scratch.Stops.end(), scratch.Next.begin());
    for (int j = 0; j < count; ++j) {
        const int self = scratch.Begin + j;
        const bool defined = FDefined[rowOf(self)] != 0;
        double* column = tile + static_cast<std::ptrdiff_t>(j) * rows;
        for (int i = rowBegin; i < rowEnd; ++i) {
            if (!defined || !FDefined[rowOf(i)] || !std::isfinite(column[i - rowBegin]))
                column[i - rowBegin] = FUndefinedValue;
        }
        if (self >= rowBegin && self < rowEnd)
            column[self - rowBegin] = defined ? 1.0 : FUndefinedValue;
    }
}

}  // namespace orbitrelle
