#pragma once

#include <Eigen/SparseCore>
#include <cstddef>
#include <span>
#include <string>

#include "lists/TRatingList.h"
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
    // Ratings given as a list: the names of the users and of the items, and rating k as user
    // userOf[k] giving item itemOf[k] the value values[k] (indices into the names), in any
    // order; a value that is not a number is no rating. Raises Exception "The user named
    // \"n\" was already existing." (the item likewise) for a name given twice, letter case
    // ignored, and Exception "user \"u\" rates item \"i\" twice: ratings a and b" (1-based
    // places in the list) for the repeated pair whose second place comes first. Costs the
    // ratings times the log of a user's ratings, on every processor. REQUIRES: the three spans
    // are of one length, the indices within the names.
    TRatings(std::span<const std::string> users, std::span<const std::string> items,
             std::span<const int> userOf, std::span<const int> itemOf,
             std::span<const double> values);
    // The ratings of a rating list, users and items in its order; the same as the lines of the
    // users x items matrix that lists them in that order give.
    explicit TRatings(const TRatingList& list);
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
