#include "sims/TSimilarityRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/Exceptions.h"

namespace orbitrelle {

namespace {

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// A copy of matrix with every stored value v replaced by change(entity, v), where the entity is
// the row (byFeature) or the column (byEntity) of the entry.
template <typename Change>
TSparseMatrix Changed(const TSparseMatrix& matrix, bool entityIsColumn, Change&& change) {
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
        const double* values = byFeature.valuePtr();
        FFiniteRatings = std::all_of(values, values + byFeature.nonZeros(),
                                     [](double v) { return std::isfinite(v); });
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

void TSimilarityRows::StartSums(int begin, int count, TScratch& scratch) const {
    // A feature rated by this many of the columns adds a whole row of products at once: the
    // zeros it adds for the others change no sum (a sum from +0 never becomes -0), and only
    // finite ratings make them zeros.
    constexpr int kDenseRun = 8;
    scratch.Begin = begin;
    scratch.Count = count;
    SortRatings(begin, count, scratch);
    scratch.Runs.clear();
    scratch.RunColumns.clear();
    scratch.RunValues.clear();
    scratch.DenseValues.clear();
    const int* featureStarts = FByFeature.outerIndexPtr();
    const double* values = FByEntity.valuePtr();
    const std::size_t ratings = scratch.Order.size();
    for (std::size_t first = 0; first < ratings;) {
        const int feature = scratch.Order[first].Feature;
        std::size_t last = first;
        while (last < ratings && scratch.Order[last].Feature == feature) ++last;
        TScratch::TRun run{featureStarts[feature], featureStarts[feature + 1],
                           static_cast<int>(scratch.RunColumns.size()), 0, -1};
        const bool dense = FFiniteRatings && last - first >= kDenseRun;
        if (dense) {
            run.Dense = static_cast<int>(scratch.DenseValues.size());
            scratch.DenseValues.resize(scratch.DenseValues.size() + kSumColumns, 0.0);
        }
        for (std::size_t r = first; r < last; ++r) {
            const TScratch::TRating& rating = scratch.Order[r];
            const double value = values[rating.Place];
            if (dense) {
                scratch.DenseValues[static_cast<std::size_t>(run.Dense + rating.Column)] = value;
            } else {
                scratch.RunColumns.push_back(rating.Column);
                scratch.RunValues.push_back(value);
            }
        }
        run.Last = static_cast<int>(scratch.RunColumns.size());
        scratch.Runs.push_back(run);
        first = last;
    }
}

namespace {

// Adds x * values[j] to the row of each entity of a run in the tile, for every column j at once.
[[gnu::always_inline]] inline int AddDenseRunPlain(const int* entities, const double* lhs, int at,
                                                   int end, int rowBegin, int rowEnd,
                                                   const double* values, double* tile) {
    constexpr int width = TSimilarityRows::kSumColumns;
    for (; at < end && entities[at] < rowEnd; ++at) {
        double* __restrict row =
            tile + static_cast<std::ptrdiff_t>(entities[at] - rowBegin) * width;
        const double x = lhs[at];
        for (int j = 0; j < width; ++j) row[j] += x * values[j];
    }
    return at;
}

// The same in the wider vectors where the processor has them (chosen at run time, not by the
// loader, which the thread sanitizer's runtime does not bear). Separate products and sums, as
// above: no fused multiply-add changes a bit.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) int AddDenseRunAvx2(const int* entities, const double* lhs, int at,
                                                    int end, int rowBegin, int rowEnd,
                                                    const double* values, double* tile) {
    return AddDenseRunPlain(entities, lhs, at, end, rowBegin, rowEnd, values, tile);
}

int AddDenseRun(const int* entities, const double* lhs, int at, int end, int rowBegin, int rowEnd,
                const double* values, double* tile) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? AddDenseRunAvx2(entities, lhs, at, end, rowBegin, rowEnd, values, tile)
                : AddDenseRunPlain(entities, lhs, at, end, rowBegin, rowEnd, values, tile);
}
#else
int AddDenseRun(const int* entities, const double* lhs, int at, int end, int rowBegin, int rowEnd,
                const double* values, double* tile) {
    return AddDenseRunPlain(entities, lhs, at, end, rowBegin, rowEnd, values, tile);
}
#endif

}  // namespace

void TSimilarityRows::AddSums(int rowBegin, int rowEnd, TScratch& scratch, double* tile) const {
    // Features in their order, each adding to every cell it reaches: every sum runs over the
    // features in the order of the formula, as ComputeTile's do. The row of an entity holds
    // all the columns, so a feature's products go to a few neighbouring cache lines.
    const int* entities = FByFeature.innerIndexPtr();
    const double* lhs = FByFeature.valuePtr();
    for (TScratch::TRun& run : scratch.Runs) {
        if (run.Dense >= 0) {
            run.Next = AddDenseRun(entities, lhs, run.Next, run.End, rowBegin, rowEnd,
                                   scratch.DenseValues.data() + run.Dense, tile);
            continue;
        }
        const int* columns = scratch.RunColumns.data();
        const double* values = scratch.RunValues.data();
        int at = run.Next;
        for (; at < run.End && entities[at] < rowEnd; ++at) {
            double* const row =
                tile + static_cast<std::ptrdiff_t>(entities[at] - rowBegin) * kSumColumns;
            const double x = lhs[at];
            for (int r = run.First; r < run.Last; ++r) row[columns[r]] += x * values[r];
        }
        run.Next = at;
    }
}

double TSimilarityRows::FromSum(int row, int column, double sum) const noexcept {
    const auto i = static_cast<std::size_t>(row);
    const auto j = static_cast<std::size_t>(column);
    const double value = CosineOf(sum, FNorms[i], FNorms[j]);
    return FDefined[i] && FDefined[j] && std::isfinite(value) ? value : FUndefinedValue;
}

void TSimilarityRows::AddProducts(const double* lhs, const double* rhs, int rowBegin, int rowEnd,
                                  bool findStops, TScratch& scratch, double* tile) const {
    // As a sparse times sparse product into a dense block does: each column's features in
    // their order, each adding its products to the cells from 0, so every sum runs over the
    // features in the order of the formula; only the rows of the tile at a time, and the
    // columns of one feature one after another.
    const int* entities = FByFeature.innerIndexPtr();
    const auto rows = static_cast<std::ptrdiff_t>(rowEnd - rowBegin);
    for (std::size_t r = 0; r < scratch.Next.size(); ++r) {
        double* const column = tile + scratch.Columns[r] * rows;
        const double y = rhs[scratch.Places[r]];
        int at = scratch.Next[r];
        if (findStops) {
            const int end = scratch.Ends[r];
            for (; at < end && entities[at] < rowEnd; ++at)
                column[entities[at] - rowBegin] += lhs[at] * y;
            scratch.Stops[r] = at;
        } else {
            for (const int stop = scratch.Stops[r]; at < stop; ++at)
                column[entities[at] - rowBegin] += lhs[at] * y;
        }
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
