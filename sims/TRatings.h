#pragma once

#include <Eigen/SparseCore>

#include "platform/THashedStringList.h"
#include "platform/TStringList.h"

namespace orbitrelle {

// Sparse matrices as the similarities use them: column-major, 32-bit indices, every stored entry
// (a zero included) a rating.
using TSparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The source data matrix as sparse ratings: its rows are the users, its columns the items, and a
// cell with a number is a rating. Read from text lines exactly as the table reads them (same
// fields, numbers, locale separator and errors: a repeated name, a value beyond the last
// column, each with the 1-based line in the error's context), but holding only the ratings.
class TRatings {
  public:
    explicit TRatings(const TStringList& lines);
    TRatings(const TRatings&) = delete;
    TRatings& operator=(const TRatings&) = delete;

    const THashedStringList& Users() const noexcept { return FUsers; }
    const THashedStringList& Items() const noexcept { return FItems; }

    // users x items; column k: the users who rated item k, in user order.
    const TSparseMatrix& ByItem() const noexcept { return FByItem; }
    // items x users (the transpose); column u: the items user u rated, in item order.
    const TSparseMatrix& ByUser() const noexcept { return FByUser; }

  private:
    THashedStringList FUsers;
    THashedStringList FItems;
    TSparseMatrix FByItem;
    TSparseMatrix FByUser;
};

}  // namespace orbitrelle
