#pragma once

#include <Eigen/Dense>
#include <span>
#include <string_view>
#include <vector>

#include "sims/TRatings.h"

namespace orbitrelle {

enum class TMeasure { Cosine, Pearson, Jaccard };

// "cosine", "pearson" or "jaccard".
std::string_view MeasureName(TMeasure measure);
// The measure of that name; raises EConvertError "measure \"name\" is none of cosine, pearson,
// jaccard" for any other.
TMeasure MeasureNamed(std::string_view name);

// What an undefined similarity is: 0, no evidence of similarity, which a reader that wants a
// value in every cell takes; or NaN, which is written as an empty cell.
enum class TUndefined { Zero, Empty };

// "zero" or "empty".
std::string_view UndefinedName(TUndefined undefined);

// The similarities among the entities (users, or items) of a ratings matrix, a block of rows at a
// time. For entities u and v with ratings u_k and v_k over the features k (the items of a user,
// or the users of an item), C the features both rated:
//   cosine:  sum_k u_k v_k / (sqrt(sum_k u_k^2) * sqrt(sum_k v_k^2)), a missing rating being 0;
//   pearson: sum_C a_k b_k / (sqrt(sum_C a_k^2) * sqrt(sum_C b_k^2)), where a_k = u_k - mean(u)
//            and b_k = v_k - mean(v), each mean over all of the entity's ratings; undefined for
//            fewer than two features in C;
//   jaccard: |C| / (number of features rated by u or by v).
// Every sum runs over the features in their order, from 0, in doubles. An entity whose own
// similarity is undefined (cosine: no rating other than 0; pearson: fewer than two ratings, or
// all equal; jaccard: no rating) has no similarity to anyone; any other entity has 1 to itself.
// What is undefined, or not a finite number, is 0 or NaN as undefined says.
class TSimilarityRows {
  public:
    // byFeature: entities x features, column k the entities that rated feature k; byEntity: its
    // transpose. Both must outlive this object.
    TSimilarityRows(TMeasure measure, TUndefined undefined, const TSparseMatrix& byFeature,
                    const TSparseMatrix& byEntity);
    TSimilarityRows(const TSimilarityRows&) = delete;
    TSimilarityRows& operator=(const TSimilarityRows&) = delete;

    TMeasure Measure() const noexcept { return FMeasure; }
    TUndefined Undefined() const noexcept { return FUndefined; }
    int Count() const noexcept { return FCount; }

    // Work space of one thread for tiles: the columns' ratings, where each stands in the
    // features' matrix, and the products of a tile.
    struct TScratch {
        struct TRating {
            int Feature, Column, Place;
        };
        int Begin = 0, Count = 0;
        std::vector<TRating> Order;
        std::vector<int> Columns;  // per rating of the columns: its column, 0 .. Count - 1
        std::vector<int> Places;   // its place in the entities' matrix
        std::vector<int> Next;     // the place in the features' matrix of its next entity
        std::vector<int> Stops;
        std::vector<int> Ends;
        std::vector<double> LeftSquares, RightSquares, Common;
    };

    // The rows a thread computes at once with Compute: a block of doubles of Count() x
    // kBlockRows stays in cache.
    static constexpr int kBlockRows = 32;

    // Rows begin .. begin + count - 1 of the matrix as the columns of block (Count() x count):
    // block(i, j) is the similarity of entity begin + j to entity i. REQUIRES: the rows exist.
    void Compute(int begin, int count, TScratch& scratch, Eigen::MatrixXd& block) const;

    // The same a tile at a time, for entities too many for whole columns: StartTiles for the
    // columns begin .. begin + count - 1, then ComputeTile for ranges of rows that rise from
    // call to call, each filling tile[(i - rowBegin) + j * (rowEnd - rowBegin)] with the value
    // that Compute gives block(i, j), bit for bit. A tile costs the products it adds up and
    // the ratings of the columns. REQUIRES: the rows exist.
    void StartTiles(int begin, int count, TScratch& scratch) const;
    void ComputeTile(int rowBegin, int rowEnd, TScratch& scratch, double* tile) const;
    // After StartTiles: the tiles start at row, the rows before it left out at no cost but a
    // search in each column rating's feature, for callers that want only part of each column.
    void SkipRowsBefore(int row, TScratch& scratch) const;

    // For callers that want only the pairs above a cut (the top lists), cosine alone: its value
    // grows with one sum, the dot product, so most pairs are judged on that sum before any
    // quotient is taken. Scales()[e] is entity e's norm, or NaN where a bound from it could be
    // wrong (an entity whose similarities are undefined, or a norm so far from 1 that a bound
    // could leave the normal doubles); empty for the other measures.
    std::span<const double> Scales() const noexcept { return FScales; }
    // The dot products alone, for the columns of StartTiles: SumTile fills the tile as
    // ComputeTile does, with the sums that ComputeTile divides, bit for bit. The columns that
    // rated a feature walk its entities once, side by side. REQUIRES: Scales() is not empty.
    void SumTile(int rowBegin, int rowEnd, TScratch& scratch, double* tile) const;
    // The value ComputeTile gives the pair of row and column entities (row != column) from the
    // pair's sum, bit for bit. REQUIRES: Scales() is not empty.
    double FromSum(int row, int column, double sum) const noexcept;

  private:
    // The ratings of the columns begin .. begin + count - 1 into scratch.Order, by feature and
    // by column within a feature.
    void SortRatings(int begin, int count, TScratch& scratch) const;
    // Adds the products of lhs (the features' matrix's values) and rhs (the entities') over
    // the tile's rows into tile; with findStops it finds where each rating's rows end.
    void AddProducts(const double* lhs, const double* rhs, int rowBegin, int rowEnd, bool findStops,
                     TScratch& scratch, double* tile) const;

    TMeasure FMeasure;
    TUndefined FUndefined;
    double FUndefinedValue;  // 0 or NaN
    int FCount;
    const TSparseMatrix& FByFeature;
    const TSparseMatrix& FByEntity;
    std::vector<char> FDefined;  // per entity: its similarities are defined
    std::vector<double> FNorms;  // cosine: sqrt(sum_k u_k^2)
    std::vector<double> FScales;
    std::vector<double> FRated;  // jaccard: the number of ratings
    // pearson: the centred ratings, their squares and the pattern of ratings (all 1), each as
    // entities x features and as its transpose.
    TSparseMatrix FCentredByFeature, FCentredByEntity;
    TSparseMatrix FSquaresByFeature, FSquaresByEntity;
    TSparseMatrix FPatternByFeature, FPatternByEntity;
};

}  // namespace orbitrelle
