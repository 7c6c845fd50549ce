#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"

namespace orbitrelle {

// Whole rows of one kind's similarity matrix computed from the ratings, each as the matrix file
// that orbitrelle-sims writes with the same measure and digits holds it, bit for bit once read:
// an undefined similarity 0, a number rounded to digits significant ones when digits > 0. The
// ratings are asked for at the first row only, so a run that needs no row never builds them.
// Not for use from two threads at once; it shares the rows asked for at once among threads.
class TRatingRows {
  public:
    // ratings gives the ratings, users x items; users: the users' rows, else the items'.
    // It must stay valid while this object is used.
    TRatingRows(std::function<const TRatings&()> ratings, bool users, TMeasure measure, int digits);
    TRatingRows(const TRatingRows&) = delete;
    TRatingRows& operator=(const TRatingRows&) = delete;

    // Writes the row of each of nodes, its own similarity included, into rows (as many as
    // nodes, each resized to the node count), side by side; with fromDiagonal only its values
    // from its own on, those before it left as they are. Costs for each the products of the
    // node's ratings with those of the others (after it) who share a rating, plus the node
    // count.
    void Rows(std::span<const int> nodes, bool fromDiagonal,
              std::vector<std::vector<double>>& rows);

  private:
    std::function<const TRatings&()> FRatings;
    bool FUsers;
    TMeasure FMeasure;
    int FDigits;
    std::optional<TSimilarityRows> FRows;
};

}  // namespace orbitrelle
