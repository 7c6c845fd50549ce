#include "sims/TopNeighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ParallelFor.h"
#include "platform/TStringList.h"
#include "sims/SimsTesting.h"
#include "sims/TRatings.h"

namespace orbitrelle {
namespace {

using sims_testing::FastMatrix;
using sims_testing::SourceText;
using sims_testing::TGrid;

// Each row's defined values above the least, its own left out, in NeighbourBefore order, the
// first Top of them: the lists as the whole matrix gives them.
std::vector<std::vector<TNeighbour>> FromTheMatrix(const std::vector<std::vector<double>>& matrix,
                                                   const TTopChoice& choice) {
    std::vector<std::vector<TNeighbour>> lists;
    for (std::size_t a = 0; a < matrix.size(); ++a) {
        std::vector<TNeighbour> row;
        for (std::size_t b = 0; b < matrix.size(); ++b) {
            const double value = matrix[a][b];
            if (b != a && !std::isnan(value) && (!choice.Above || value > *choice.Above))
                row.push_back({value, static_cast<int>(b)});
        }
        std::sort(row.begin(), row.end(), NeighbourBefore);
        row.resize(std::min(row.size(), static_cast<std::size_t>(choice.Top)));
        lists.push_back(row);
    }
    return lists;
}

// Rows made of five patterns, each row a pattern times a power of two, so that many pairs have
// the same similarity to the bit and the K-th best of a list ties with others that must follow
// it by index. Some rows are scaled far up or down (norms near 1e70 and 1e-70, which the cut
// still uses, and near 1e-150, which it must not trust), and one pattern is negative.
TGrid TiedGrid(std::size_t users) {
    const std::vector<std::vector<double>> patterns = {{1, 0, 2, 0, 3, 1, 0, 0},
                                                       {0, 1, 1, 0, 0, 2, 2, 0},
                                                       {1, 1, 1, 1, 0, 0, 0, 1},
                                                       {0, 0, 3, 1, 0, 0, 1, 2},
                                                       {-1, 2, 0, -3, 1, 0, 0, 1}};
    const double scales[] = {
        1, 2, 0.5, 4, std::ldexp(1.0, 230), std::ldexp(1.0, -230), std::ldexp(1.0, -500)};
    TGrid grid(users, std::vector<std::optional<double>>(patterns[0].size() + 1));
    for (std::size_t u = 0; u < users; ++u) {
        const std::vector<double>& pattern = patterns[u % patterns.size()];
        const double scale = scales[(u / patterns.size() + u) % std::size(scales)];
        for (std::size_t k = 0; k < pattern.size(); ++k)
            if (pattern[k] != 0 || (u + k) % 7 == 0) grid[u][k] = pattern[k] * scale;
    }
    grid[3].back() = 1.0;  // the only rating of its feature
    return grid;
}

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Cosine, whose lists are judged on the sums before the quotient, against the whole matrix: the
// same neighbours, values to the bit, ties in index order, whatever the cut-off, the tile's rows
// and the number of sets of lists; pearson and jaccard, which take every quotient, alike.
TEST(TopNeighboursTest, TiesAtTheCutStayInIndexOrder) {
    const TTopChoice choices[] = {{1, {}}, {2, {}}, {3, {}}, {7, {}}, {2, 0.5}, {4, -0.25}};
    const struct {
        std::size_t Users;
        unsigned Ranges;
        int TileRows;
    } shapes[] = {{12, 1, 4096}, {75, 1, 5}, {75, 3, 4096}, {140, 4, 33}};
    for (const auto& shape : shapes) {
        const TForcedRanges ranges(shape.Ranges);
        TStringList lines;
        lines.SetText(SourceText(TiedGrid(shape.Users)));
        const TRatings ratings(lines);
        for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard}) {
            const TSimilarityRows rows(measure, TUndefined::Empty, ratings.ByItem(),
                                       ratings.ByUser());
            const auto matrix =
                FastMatrix(measure, TUndefined::Empty, ratings.ByItem(), ratings.ByUser());
            for (const TTopChoice& choice : choices) {
                SCOPED_TRACE(std::string(MeasureName(measure)) + " users " +
                             std::to_string(shape.Users) + " tile rows " +
                             std::to_string(shape.TileRows) + " top " + std::to_string(choice.Top) +
                             (choice.Above ? " above " + std::to_string(*choice.Above) : ""));
                const TTopLists lists = TopNeighbours(rows, choice, nullptr, shape.TileRows);
                const auto expected = FromTheMatrix(matrix, choice);
                for (std::size_t e = 0; e < expected.size(); ++e) {
                    const auto got = lists.Of(static_cast<int>(e));
                    ASSERT_EQ(expected[e].size(), got.size()) << "entity " << e;
                    for (std::size_t n = 0; n < got.size(); ++n) {
                        EXPECT_EQ(expected[e][n].Index, got[n].Index) << "entity " << e;
                        EXPECT_TRUE(SameBits(expected[e][n].Value, got[n].Value))
                            << "entity " << e << ": " << expected[e][n].Value << " and "
                            << got[n].Value;
                    }
                }
            }
        }
    }
}

// Progress is told on the calling thread alone (a console is not shared among threads), rising,
// short of 100 and a few times at most, however many threads share the blocks; on one thread,
// which takes every block, it is told at least once.
TEST(TopNeighboursTest, ProgressIsToldOnTheCallingThreadAlone) {
    TStringList lines;
    lines.SetText(SourceText(TiedGrid(400)));
    const TRatings ratings(lines);
    const TSimilarityRows rows(TMeasure::Cosine, TUndefined::Empty, ratings.ByItem(),
                               ratings.ByUser());
    for (const unsigned ranges : {1u, 3u}) {
        SCOPED_TRACE("ranges " + std::to_string(ranges));
        const TForcedRanges forced(ranges);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<double> told;
        bool elsewhere = false;
        TopNeighbours(rows, TTopChoice{3, {}}, [&](double percent) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            told.push_back(percent);
        });
        EXPECT_FALSE(elsewhere);
        EXPECT_LE(told.size(), 40u);
        if (ranges == 1) {
            EXPECT_FALSE(told.empty());
        }
        for (std::size_t k = 0; k < told.size(); ++k) {
            EXPECT_GT(told[k], k == 0 ? 0.0 : told[k - 1]);
            EXPECT_LT(told[k], 100.0);
        }
    }
}

}  // namespace
}  // namespace orbitrelle
