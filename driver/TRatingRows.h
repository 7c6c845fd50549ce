#pragma once

#include <Eigen/Dense>
#include <functional>
#include <optional>
#include <vector>

#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"

namespace orbitrelle {

// Whole rows of one kind's similarity matrix computed from the ratings, each as the matrix file
// that orbitrelle-sims writes with the same measure and digits holds it, bit for bit once read:
// an undefined similarity 0, a number rounded to digits significant ones when digits > 0. The
// ratings are asked for at the first row only, so a run that needs no row never builds them.
// Not for use from two threads at once.
class TRatingRows {
  public:
    // ratings gives the ratings, users x items; users: the users' rows, else the items'.
    // It must stay valid while this object is used.
    TRatingRows(std::function<const TRatings&()> ratings, bool users, TMeasure measure, int digits);
    TRatingRows(const TRatingRows&) = delete;
    TRatingRows& operator=(const TRatingRows&) = delete;

    // Writes node's row, its own similarity included, into row (resized to the node count).
    // Costs the products of the node's ratings with those of the others who share a rating,
    // plus the node count.
    void Row(int node, std::vector<double>& row);

  private:
    std::function<const TRatings&()> FRatings;
    bool FUsers;
    TMeasure FMeasure;
    int FDigits;
    std::optional<TSimilarityRows> FRows;
    TSimilarityRows::TScratch FScratch;
    Eigen::MatrixXd FBlock;
};

}  // namespace orbitrelle
