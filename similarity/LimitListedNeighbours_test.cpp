#include "similarity/LimitListedNeighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "similarity/ApplyNeighbourLimit.h"
#include "similarity/TestTables.h"

namespace orbitrelle {
namespace {

using Matrix = std::vector<std::vector<double>>;

template <typename F>
std::string ErrorOf(F&& action) {
    const auto error = Catch<Exception>(action);
    return error ? error->what() : "no error";
}

std::string Describe(int node) { return "the user \"U" + std::to_string(node) + "\""; }

// Symmetric similarities with 1 on the diagonal: on a grid of tenths (many ties) or drawn from
// a continuous range (none).
Matrix RandomSimilarities(std::mt19937& random, int n, bool ties) {
    std::uniform_real_distribution<double> value(-0.2, 1.0);
    std::uniform_int_distribution<int> tenth(-2, 10);
    Matrix m(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 1.0));
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = i + 1; j < m.size(); ++j)
            m[i][j] = m[j][i] = ties ? tenth(random) / 10.0 : value(random);
    return m;
}

// The cells above threshold, row by row, after the dense limit: "0:1=0.9,2=0.5 | 1:...".
std::string DenseEdges(const Matrix& m, int limit, double threshold) {
    std::vector<std::string> lines;
    std::string header = "x";
    for (std::size_t j = 0; j < m.size(); ++j) header += ",U" + std::to_string(j);
    lines.push_back(header);
    char number[32];
    for (std::size_t i = 0; i < m.size(); ++i) {
        std::string line = "U" + std::to_string(i);
        for (const double v : m[i]) {
            std::snprintf(number, sizeof number, ",%.17g", v);
            line += number;
        }
        lines.push_back(line);
    }
    auto table = TableOf(std::vector<std::string_view>(lines.begin(), lines.end()));
    ApplyNeighbourLimit(*table, limit);
    std::string text;
    for (int i = 0; i < table->GetRowCount(); ++i) {
        text += std::to_string(i) + ":";
        for (int j = 0; j < table->GetColumnCount(); ++j)
            if (j != i && table->GetValue(i, j) > threshold)
                text += std::to_string(j) + "=" + std::to_string(table->GetValue(i, j)) + ",";
        text += " ";
    }
    return text;
}

std::string ListedEdges(const TSparseRows& rows) {
    std::string text;
    for (int i = 0; i < rows.Rows(); ++i) {
        text += std::to_string(i) + ":";
        for (const TSparseCell& cell : rows.Row(i))
            text += std::to_string(cell.Column) + "=" + std::to_string(cell.Value) + ",";
        text += " ";
    }
    return text;
}

// Each node's top list: its others by falling value (ties by node), the first k of them, and of
// those only the values above min.
std::vector<TListedSimilarity> TopLists(const Matrix& m, std::size_t k, double min) {
    std::vector<TListedSimilarity> listed;
    for (std::size_t i = 0; i < m.size(); ++i) {
        std::vector<std::uint32_t> others;
        for (std::uint32_t j = 0; j < m.size(); ++j)
            if (j != i) others.push_back(j);
        std::stable_sort(others.begin(), others.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return m[i][a] > m[i][b]; });
        for (std::size_t p = 0; p < std::min(k, others.size()); ++p)
            if (m[i][others[p]] > min)
                listed.push_back({static_cast<std::uint32_t>(i), others[p], m[i][others[p]]});
    }
    return listed;
}

// The matrix's rows, as a row source; from the diagonal, what comes before it is higher than
// any similarity, so that a use of it shows.
TRowSource RowsOf(const Matrix& m) {
    return [&m](std::span<const int> nodes, bool fromDiagonal,
                std::vector<std::vector<double>>& rows) {
        for (std::size_t r = 0; r < nodes.size(); ++r) {
            const auto node = static_cast<std::size_t>(nodes[r]);
            rows[r] = m[node];
            if (fromDiagonal) std::fill_n(rows[r].begin(), node, 2.0);
        }
    };
}

enum class TListKind {
    EveryPair,       // ties anywhere: ranked in full, exactly
    AboveThreshold,  // every value above it and the next: decided by the values
    CutShort,        // a few each: the same graph or an error, never another graph
};

TEST(LimitListedNeighboursTest, GivesTheDenseLimitsGraphOrSaysWhyNot) {
    static const struct {
        TListKind kind;
        bool ties;
    } cases[] = {
        {TListKind::EveryPair, true},       {TListKind::EveryPair, false},
        {TListKind::AboveThreshold, false}, {TListKind::CutShort, true},
        {TListKind::CutShort, false},
    };
    for (const auto& c : cases) {
        int refused = 0;
        int same = 0;
        int computedRows = 0;
        for (unsigned seed = 0; seed < 150; ++seed) {
            std::mt19937 random(seed);
            const int n = std::uniform_int_distribution<int>(1, 14)(random);
            const int limit = std::uniform_int_distribution<int>(-1, n + 1)(random);
            const double threshold = std::uniform_int_distribution<int>(0, 7)(random) / 10.0;
            const Matrix m = RandomSimilarities(random, n, c.ties);
            std::vector<TListedSimilarity> listed;
            if (c.kind == TListKind::EveryPair) {
                listed = TopLists(m, m.size(), -2.0);
            } else if (c.kind == TListKind::AboveThreshold) {
                // The first value at or below the threshold ends each list, as a long top list
                // does.
                for (const TListedSimilarity& s : TopLists(m, m.size(), -2.0)) {
                    const bool ended = !listed.empty() && listed.back().From == s.From &&
                                       !(listed.back().Value > threshold);
                    if (!ended) listed.push_back(s);
                }
            } else {
                listed = TopLists(m, std::uniform_int_distribution<std::size_t>(1, 4)(random),
                                  threshold - 0.1);
            }
            const TSimilarityLists lists(n, listed);
            const std::string dense = DenseEdges(m, limit, threshold);
            // With the rows at hand, the dense graph whatever the lists hold.
            const TRowSource source = RowsOf(m);
            const TListedLimit computed = LimitListedNeighbours(
                lists, limit, threshold, TUnsettledRows::Compute, true, source, Describe);
            EXPECT_EQ(ListedEdges(computed.Rows), dense) << "seed " << seed << " limit " << limit;
            computedRows += computed.Computed;
            try {
                const std::string sparse =
                    ListedEdges(LimitListedNeighbours(lists, limit, threshold, false, Describe));
                EXPECT_EQ(sparse, dense) << "seed " << seed << " limit " << limit;
                ++same;
            } catch (const Exception& error) {
                EXPECT_EQ(c.kind, TListKind::CutShort) << "seed " << seed << ": " << error.what();
                ++refused;
            }
        }
        EXPECT_GT(same, 0);
        if (c.kind == TListKind::CutShort) {
            EXPECT_GT(refused, 0);
            EXPECT_GT(computedRows, 0);
        } else if (c.kind == TListKind::EveryPair) {
            EXPECT_EQ(computedRows, 0);
        }
    }
}

// The example of four users, A B C D, each list cut to its first neighbour.
TEST(LimitListedNeighboursTest, NamesTheNodeWhoseCutListFallsShort) {
    const std::vector<TListedSimilarity> listed = {
        {0, 1, 0.9}, {1, 0, 0.9}, {2, 0, 0.6}, {3, 1, 0.8}};
    const TSimilarityLists lists(4, listed);
    static const struct {
        int limit;
        const char* error;
    } cases[] = {
        {2,
         "The neighbour limit of the user \"U0\" needs 2 similarities more than its list holds: "
         "the list ends at 0.9, above the threshold. Make longer lists (orbitrelle-sims --top) "
         "or accept cut lists (--accept-cut-lists)."},
        {0,
         "The lists of the user \"U0\" and the user \"U3\" both end above the threshold (at 0.9 "
         "and 0.8), and neither holds their similarity. Make longer lists (orbitrelle-sims "
         "--top) or accept cut lists (--accept-cut-lists)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { LimitListedNeighbours(lists, c.limit, 0.3, false, Describe); }),
                  c.error)
            << c.limit;
    }
    // Accepted, what is not listed counts as not above the threshold.
    EXPECT_EQ(ListedEdges(LimitListedNeighbours(lists, 2, 0.3, true, Describe)),
              "0:1=0.900000,2=0.600000, 1:0=0.900000,3=0.800000, 2:0=0.600000, 3:1=0.800000, ");
}

TEST(LimitListedNeighboursTest, RefusesToGuessTies) {
    // U0 keeps itself and one of U1, U2 (both 0.5); which one, the cells' sort decides on the
    // whole row, and U0's list, complete above the threshold, does not hold U4.
    const std::vector<TListedSimilarity> listed = {{0, 1, 0.5}, {0, 2, 0.5}, {0, 3, 0.1},
                                                   {1, 0, 0.5}, {2, 0, 0.5}, {3, 1, 0.1}};
    const TSimilarityLists lists(5, listed);
    EXPECT_EQ(ErrorOf([&] { LimitListedNeighbours(lists, 1, 0.3, false, Describe); }),
              "The neighbour limit of the user \"U0\" has to choose among similarities within "
              "1e-06 of 0.5, and its choice depends on similarities the lists do not hold. List "
              "every pair or accept cut lists (--accept-cut-lists).");
    EXPECT_EQ(ListedEdges(LimitListedNeighbours(lists, 1, 0.3, true, Describe)),
              "0:1=0.500000, 1:0=0.500000, 2: 3: 4: ");
}

TEST(LimitListedNeighboursTest, APairThatNeitherListHoldsIsBoundByBoth) {
    // Lists of one: U0's and U1's end at 0.9, cut above the threshold, but the pairs they leave
    // out, (0, 3) and (1, 2), are no higher than what U3's and U2's lists leave out (0.25 and
    // 0.2), so no row needs computing.
    const Matrix m = {
        {1, 0.9, 0.2, 0.15}, {0.9, 1, 0.1, 0.25}, {0.2, 0.1, 1, 0.05}, {0.15, 0.25, 0.05, 1}};
    const TSimilarityLists lists(4, TopLists(m, 1, -2.0));
    const TListedLimit limited =
        LimitListedNeighbours(lists, 1, 0.3, TUnsettledRows::Compute, true, RowsOf(m), Describe);
    EXPECT_EQ(ListedEdges(limited.Rows), DenseEdges(m, 1, 0.3));
    EXPECT_EQ(limited.Computed, 0);
}

}  // namespace
}  // namespace orbitrelle
