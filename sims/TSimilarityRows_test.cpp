/*
 * Checks the sparse, tiled similarity code against an independent dense evaluation of the same
 * formulas. A grid of optional ratings is turned into text, parsed into TRatings and run through
 * the fast path, both as users over items and, transposed, as items over users. The results are
 * compared cell by cell, mostly on the bits of the doubles, so a change in summation order or in
 * the grouping of a quotient counts as a failure. Further tests compare tiles started at a later
 * row with whole columns, force sums whose rounding depends on order, and pin a small example
 * worked by hand.
 */
#include "sims/TSimilarityRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/TStringList.h"
#include "sims/SimsTesting.h"
#include "sims/TRatings.h"

namespace orbitrelle {
namespace {

using sims_testing::FastMatrix;
using sims_testing::RandomGrid;
using sims_testing::SourceText;
using sims_testing::TGrid;
using sims_testing::Transposed;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The formulas as plain loops over a dense grid, each sum from 0 in feature order; NaN for what
// is undefined or not finite.
struct TPlain {
    // Held by reference, so the grid must outlive this object. Features() reads row 0, so the grid
    // needs at least one row.
    const TGrid& Grid;

    // A missing rating reads as 0. Its products add nothing to a sum started from 0, so the dense
    // loops reach the same bits as the sparse ones that skip it.
    double At(std::size_t e, std::size_t k) const { return Grid[e][k].value_or(0.0); }
    bool Rated(std::size_t e, std::size_t k) const { return Grid[e][k].has_value(); }
    std::size_t Features() const { return Grid[0].size(); }

    int RatedCount(std::size_t e) const {
        int count = 0;
        for (std::size_t k = 0; k < Features(); ++k) count += Rated(e, k);
        return count;
    }
    // The mean is over all ratings of e, not just those shared with a partner. With no rating it
    // is 0/0, so callers use it only for an entity known to have one.
    double Mean(std::size_t e) const {
        double sum = 0.0;
        for (std::size_t k = 0; k < Features(); ++k)
            if (Rated(e, k)) sum += At(e, k);
        return sum / RatedCount(e);
    }
    double Norm(std::size_t e) const {
        double squares = 0.0;
        for (std::size_t k = 0; k < Features(); ++k) squares += At(e, k) * At(e, k);
        return std::sqrt(squares);
    }
    bool Defined(TMeasure measure, std::size_t e) const {
        switch (measure) {
            case TMeasure::Cosine:
                return Norm(e) > 0.0;
            case TMeasure::Jaccard:
                return RatedCount(e) > 0;
            case TMeasure::Pearson: {
                // Equal ratings give no spread: 3 and 3 have mean 3 and spread 0, so the entity is
                // undefined although it has two ratings.
                double spread = 0.0;
                for (std::size_t k = 0; k < Features(); ++k)
                    if (Rated(e, k)) spread += (At(e, k) - Mean(e)) * (At(e, k) - Mean(e));
                return RatedCount(e) >= 2 && spread > 0.0;
            }
        }
        return false;
    }
    // Expects both entities to be Defined; Similarity tests that first, which keeps zero norms and
    // an empty union out of the divisors.
    double Formula(TMeasure measure, std::size_t u, std::size_t v) const {
        switch (measure) {
            case TMeasure::Cosine: {
                double dot = 0.0;
                for (std::size_t k = 0; k < Features(); ++k) dot += At(u, k) * At(v, k);
                // The norms are multiplied before the division, as in CosineOf. Dividing by one
                // and then the other could round differently and break the bit comparison.
                return dot / (Norm(u) * Norm(v));
            }
            case TMeasure::Pearson: {
                double products = 0.0, left = 0.0, right = 0.0;
                int common = 0;
                for (std::size_t k = 0; k < Features(); ++k) {
                    if (!Rated(u, k) || !Rated(v, k)) continue;
                    const double a = At(u, k) - Mean(u);
                    const double b = At(v, k) - Mean(v);
                    products += a * b;
                    left += a * a;
                    right += b * b;
                    ++common;
                }
                if (common < 2) return kNaN;
                return products / (std::sqrt(left) * std::sqrt(right));
            }
            case TMeasure::Jaccard: {
                int common = 0, either = 0;
                for (std::size_t k = 0; k < Features(); ++k) {
                    common += Rated(u, k) && Rated(v, k);
                    either += Rated(u, k) || Rated(v, k);
                }
                // The fast path gets the union as rated(u) + rated(v) - common. These are small
                // whole numbers, exact in doubles, so both ways divide the same values: 1 / (2 + 2
                // - 1) is 1/3 here too.
                return static_cast<double>(common) / static_cast<double>(either);
            }
        }
        return kNaN;
    }
    double Similarity(TMeasure measure, std::size_t u, std::size_t v) const {
        // Tested before the diagonal, so that an undefined entity has no similarity even to
        // itself. The diagonal is then set to 1 rather than computed, since the quotient could
        // round to a neighbour of 1.
        if (!Defined(measure, u) || !Defined(measure, v)) return kNaN;
        if (u == v) return 1.0;
        const double value = Formula(measure, u, v);
        return std::isfinite(value) ? value : kNaN;
    }
};

// Usable as a C string only because MeasureName returns views of whole string literals, which end
// in a null character.
const char* NameOf(TMeasure measure) { return MeasureName(measure).data(); }

// Both matrices of the grid by the fast path against the plain loops: bit for bit, or within
// tolerance when it is not 0; where the plain loops say undefined, NaN, or 0 bit for bit.
void ExpectPlain(const TGrid& grid, TMeasure measure, TUndefined undefined, double tolerance) {
    TStringList lines;
    lines.SetText(SourceText(grid));
    const TRatings ratings(lines);
    // A named local, because the table below keeps only a reference to it.
    const TGrid items = Transposed(grid);
    // The matrix by feature comes first and the one by entity second, so the two arguments swap
    // between users and items.
    const struct {
        const char* Kind;
        const TGrid& Grid;
        std::vector<std::vector<double>> Fast;
    } sides[] = {
        {"users", grid, FastMatrix(measure, undefined, ratings.ByItem(), ratings.ByUser())},
        {"items", items, FastMatrix(measure, undefined, ratings.ByUser(), ratings.ByItem())},
    };
    for (const auto& side : sides) {
        const TPlain plain{side.Grid};
        // Stops this function on a mismatch, before the loops index Fast by the grid's row
        // numbers.
        ASSERT_EQ(side.Fast.size(), side.Grid.size());
        for (std::size_t u = 0; u < side.Grid.size(); ++u) {
            for (std::size_t v = 0; v < side.Grid.size(); ++v) {
                const double formula = plain.Similarity(measure, u, v);
                // Marks only cells that are undefined and written as 0. A similarity that is truly
                // 0 is still compared under the tolerance.
                const bool zero = std::isnan(formula) && undefined == TUndefined::Zero;
                const double expected = zero ? 0.0 : formula;
                const double actual = side.Fast[u][v];
                SCOPED_TRACE(std::string(NameOf(measure)) + " " + side.Kind + " " +
                             std::to_string(u) + "," + std::to_string(v) + " " +
                             UndefinedName(undefined).data());
                if (std::isnan(expected)) {
                    // NaN equals nothing, itself included, and its bits may vary, so only its
                    // being NaN is tested.
                    EXPECT_TRUE(std::isnan(actual)) << actual;
                } else if (tolerance == 0.0 || zero) {
                    // Comparing bits also tells 0.0 from -0.0, which == would treat as equal.
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected),
                              std::bit_cast<std::uint64_t>(actual))
                        << expected << " " << actual;
                } else {
                    EXPECT_NEAR(expected, actual, tolerance);
                }
            }
        }
    }
}

TEST(TSimilarityRowsTest, AgreesWithThePlainFormulas) {
    const struct {
        TMeasure Measure;
        double Tolerance;
    } measures[] = {{TMeasure::Cosine, 0.0}, {TMeasure::Jaccard, 0.0}, {TMeasure::Pearson, 1e-12}};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // The sizes vary with the seed, from 4 to 12 and from 5 to 15: seed 3 gives 7 and 5 + 21 %
        // 11 = 15.
        const TGrid grid = RandomGrid(seed, 4 + seed % 9, 5 + seed * 7 % 11);
        for (const auto& m : measures) {
            for (const TUndefined undefined : {TUndefined::Empty, TUndefined::Zero}) {
                SCOPED_TRACE("seed " + std::to_string(seed));
                ExpectPlain(grid, m.Measure, undefined, m.Tolerance);
            }
        }
    }
}

// A column's tile from a row on, the rows before it skipped, holds the whole column's values
// there, bit for bit.
TEST(TSimilarityRowsTest, TilesFromARowHoldTheWholeColumnsValues) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const TGrid grid = RandomGrid(seed, 4 + seed % 9, 5 + seed * 7 % 11);
        TStringList lines;
        lines.SetText(SourceText(grid));
        const TRatings ratings(lines);
        for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard}) {
            const TSimilarityRows rows(measure, TUndefined::Zero, ratings.ByItem(),
                                       ratings.ByUser());
            // One scratch serves every column and start row, so the test also covers StartTiles
            // clearing what the previous run left.
            TSimilarityRows::TScratch scratch;
            Eigen::MatrixXd whole;
            for (int column = 0; column < rows.Count(); ++column) {
                rows.Compute(column, 1, scratch, whole);
                for (int from = 0; from < rows.Count(); ++from) {
                    std::vector<double> tile(static_cast<std::size_t>(rows.Count() - from));
                    // Needed for each start row: ComputeTile leaves every rating's position at the
                    // end of its tile, and SkipRowsBefore only moves forward. The skip must
                    // precede ComputeTile, which places an entity at its number less rowBegin;
                    // with from 3, an unskipped entity 1 would land at -2.
                    rows.StartTiles(column, 1, scratch);
                    rows.SkipRowsBefore(from, scratch);
                    rows.ComputeTile(from, rows.Count(), scratch, tile.data());
                    for (int i = from; i < rows.Count(); ++i)
                        EXPECT_EQ(
                            std::bit_cast<std::uint64_t>(whole(i, 0)),
                            std::bit_cast<std::uint64_t>(tile[static_cast<std::size_t>(i - from)]))
                            << NameOf(measure) << " seed " << seed << " column " << column
                            << " from " << from << " row " << i;
                }
            }
        }
    }
}

// Sums that round differently in another order: the fast path must keep the features' order.
TEST(TSimilarityRowsTest, KeepsTheOrderOfTheSums) {
    // At 1e16 neighbouring doubles are 2 apart, so 1e16 + 1 rounds back to 1e16. In feature order
    // the first row times the ones sums to 1; backwards it gives 0, and with the large terms
    // cancelled first, 2.
    TGrid grid(3, std::vector<std::optional<double>>(4));
    const double first[] = {1e16, 1.0, -1e16, 1.0};
    const double second[] = {1.0, 1.0, 1.0, 1.0};
    for (std::size_t k = 0; k < 4; ++k) {
        grid[0][k] = first[k];
        grid[1][k] = second[k];
        grid[2][k] = second[k] * 3;
    }
    ExpectPlain(grid, TMeasure::Cosine, TUndefined::Empty, 0.0);
}

// The example of the README, by hand: users U1 (3, 4, -), U2 (-, 3, 4), U3 (4, 3, -) over the
// items I1, I2, I3.
TEST(TSimilarityRowsTest, HandComputedExample) {
    const TGrid grid = {
        {3.0, 4.0, std::nullopt}, {std::nullopt, 3.0, 4.0}, {4.0, 3.0, std::nullopt}};
    TStringList lines;
    lines.SetText(SourceText(grid));
    const TRatings ratings(lines);
    const auto users = [&](TMeasure m, TUndefined undefined = TUndefined::Empty) {
        return FastMatrix(m, undefined, ratings.ByItem(), ratings.ByUser());
    };
    const auto items = [&](TMeasure m, TUndefined undefined = TUndefined::Empty) {
        return FastMatrix(m, undefined, ratings.ByUser(), ratings.ByItem());
    };
    // Six significant digits per value, "-" for NaN and "| " after each row, so a whole matrix
    // compares as one string.
    const auto render = [](const std::vector<std::vector<double>>& matrix) {
        std::string text;
        for (const auto& row : matrix) {
            for (const double value : row) {
                char number[32];
                const int length = std::snprintf(number, sizeof number, "%.6g", value);
                text +=
                    (std::isnan(value) ? std::string("-")
                                       : std::string(number, static_cast<std::size_t>(length))) +
                    " ";
            }
            text += "| ";
        }
        return text;
    };
    // 12/25, 24/25 and 9/25; the items' norms are 5, sqrt(34) and 4.
    EXPECT_EQ(render(users(TMeasure::Cosine)), "1 0.48 0.96 | 0.48 1 0.36 | 0.96 0.36 1 | ");
    // I1 and I2 share U1 and U3: (3*4 + 4*3) / (5 * sqrt(34)) = 0.823193. I1 and I3 share no user,
    // which for cosine is a defined 0, not an empty cell.
    EXPECT_EQ(render(items(TMeasure::Cosine)),
              "1 0.823193 0 | 0.823193 1 0.514496 | 0 0.514496 1 | ");
    // Every user's mean is 3.5; U1 and U3 differ in the sign of each centred rating, the other
    // pairs share one item only. I3 has one rating; I1 and I2 give -3/sqrt(10).
    EXPECT_EQ(render(users(TMeasure::Pearson)), "1 - -1 | - 1 - | -1 - 1 | ");
    // I1 centred is -1/2, 1/2 and I2 over the same users is 2/3, -1/3, its mean 10/3 counting U2
    // as well. The products sum to -1/2, the squares to 1/2 and 5/9.
    EXPECT_EQ(render(items(TMeasure::Pearson)), "1 -0.948683 - | -0.948683 1 - | - - - | ");
    // The same as written by default: 0 for each of them, I3's own similarity too.
    EXPECT_EQ(render(users(TMeasure::Pearson, TUndefined::Zero)), "1 0 -1 | 0 1 0 | -1 0 1 | ");
    EXPECT_EQ(render(items(TMeasure::Pearson, TUndefined::Zero)),
              "1 -0.948683 0 | -0.948683 1 0 | 0 0 0 | ");
    // Only which items were rated counts: U1 and U3 rated the same two and get 1 despite different
    // ratings, while U1 and U2 share one of three.
    EXPECT_EQ(render(users(TMeasure::Jaccard)),
              "1 0.333333 1 | 0.333333 1 0.333333 | 1 0.333333 1 | ");
    // I1 and I2 share two of three users, I2 and I3 one of three. I1 and I3 share none, giving 0 /
    // (2 + 1 - 0), a defined 0.
    EXPECT_EQ(render(items(TMeasure::Jaccard)),
              "1 0.666667 0 | 0.666667 1 0.333333 | 0 0.333333 1 | ");
}

}  // namespace
}  // namespace orbitrelle
