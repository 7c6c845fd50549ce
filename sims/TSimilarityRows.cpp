#include "sims/TSimilarityRows.h"

#include <cmath>
#include <cstddef>
#include <limits>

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
    if (measure == TMeasure::Cosine) return;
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
    switch (FMeasure) {
        case TMeasure::Cosine:
            ComputeCosine(begin, count, block);
            break;
        case TMeasure::Pearson:
            ComputePearson(begin, count, scratch, block);
            break;
        case TMeasure::Jaccard:
            ComputeJaccard(begin, count, block);
            break;
    }
    for (int j = 0; j < count; ++j) {
        const int self = begin + j;
        const bool defined = FDefined[static_cast<std::size_t>(self)] != 0;
        double* column = block.col(j).data();
        for (int i = 0; i < FCount; ++i) {
            if (!defined || !FDefined[static_cast<std::size_t>(i)] || !std::isfinite(column[i]))
                column[i] = FUndefinedValue;
        }
        column[self] = defined ? 1.0 : FUndefinedValue;
    }
}

void TSimilarityRows::ComputeCosine(int begin, int count, Eigen::MatrixXd& block) const {
    // A sparse times sparse product into a dense block adds each column's products from 0 in
    // the order of the column's features: the sums of the formula, in its order.
    block = FByFeature * FByEntity.middleCols(begin, count);
    for (int j = 0; j < count; ++j) {
        const double norm = FNorms[static_cast<std::size_t>(begin + j)];
        double* column = block.col(j).data();
        for (int i = 0; i < FCount; ++i)
            column[i] = column[i] / (FNorms[static_cast<std::size_t>(i)] * norm);
    }
}

void TSimilarityRows::ComputePearson(int begin, int count, TScratch& scratch,
                                     Eigen::MatrixXd& block) const {
    block = FCentredByFeature * FCentredByEntity.middleCols(begin, count);
    // Sums over the features both rated: the squares of one side where the other has a rating.
    scratch.LeftSquares = FSquaresByFeature * FPatternByEntity.middleCols(begin, count);
    scratch.RightSquares = FPatternByFeature * FSquaresByEntity.middleCols(begin, count);
    scratch.Common = FPatternByFeature * FPatternByEntity.middleCols(begin, count);
    for (int j = 0; j < count; ++j) {
        double* column = block.col(j).data();
        const double* left = scratch.LeftSquares.col(j).data();
        const double* right = scratch.RightSquares.col(j).data();
        const double* common = scratch.Common.col(j).data();
        for (int i = 0; i < FCount; ++i) {
            column[i] = common[i] < 2.0 ? kUndefined
                                        : column[i] / (std::sqrt(left[i]) * std::sqrt(right[i]));
        }
    }
}

void TSimilarityRows::ComputeJaccard(int begin, int count, Eigen::MatrixXd& block) const {
    block = FPatternByFeature * FPatternByEntity.middleCols(begin, count);
    for (int j = 0; j < count; ++j) {
        const double rated = FRated[static_cast<std::size_t>(begin + j)];
        double* column = block.col(j).data();
        for (int i = 0; i < FCount; ++i)
            column[i] = column[i] / (FRated[static_cast<std::size_t>(i)] + rated - column[i]);
    }
}

}  // namespace orbitrelle
