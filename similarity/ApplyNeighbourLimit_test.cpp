#include "similarity/ApplyNeighbourLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "similarity/TestTables.h"

namespace orbitrelle {
namespace {

std::unique_ptr<TZytoPrimitiveTable> FourUsers() {
    return TableOf({
        ",A,B,C,D",
        "A,1.0,0.9,0.6,0.1",
        "B,0.9,1.0,0.4,0.8",
        "C,0.6,0.4,1.0,0.5",
        "D,0.1,0.8,0.5,1.0",
    });
}

const char* const kFourUsersAsRead =
    "1 0.9 0.6 0.1 | 0.9 1 0.4 0.8 | 0.6 0.4 1 0.5 | 0.1 0.8 0.5 1";

TEST(ApplyNeighbourLimitTest, FourUsers) {
    static const struct {
        int limit;
        const char* expected;
    } cases[] = {
        {1, "1 0.9 -1 -1 | 0.9 1 -1 -1 | -1 -1 1 0.5 | -1 -1 0.5 1"},
        {2, "1 0.9 0.6 -1 | 0.9 1 -1 0.8 | 0.6 -1 1 0.5 | -1 0.8 0.5 1"},
        {3, kFourUsersAsRead},  // column count - 1: applies, demotes nothing
        {4, kFourUsersAsRead},
        {5, kFourUsersAsRead},
        {0, kFourUsersAsRead},
        {-1, kFourUsersAsRead},
    };
    for (const auto& c : cases) {
        auto table = FourUsers();
        ApplyNeighbourLimit(*table, c.limit);
        EXPECT_EQ(RenderCells(*table), c.expected) << "limit " << c.limit;
    }
}

TEST(ApplyNeighbourLimitTest, SymmetrisesFromTheUpperTriangleOnlyWhenItApplies) {
    static const struct {
        int limit;
        const char* expected;
    } cases[] = {
        {2, "1 0.2 0.3 | 0.2 1 0.4 | 0.3 0.4 1"},
        {3, "1 0.2 0.3 | 0.7 1 0.4 | 0.8 0.9 1"},
        {0, "1 0.2 0.3 | 0.7 1 0.4 | 0.8 0.9 1"},
    };
    for (const auto& c : cases) {
        auto table = TableOf({",A,B,C", "A,1,0.2,0.3", "B,0.7,1,0.4", "C,0.8,0.9,1"});
        ApplyNeighbourLimit(*table, c.limit);
        EXPECT_EQ(RenderCells(*table), c.expected) << "limit " << c.limit;
    }
}

TEST(ApplyNeighbourLimitTest, LowerTriangleHasNoEffect) {
    // High values, an unreadable and an empty field below the diagonal: all overwritten by the
    // mirror steps before they are read.
    for (int limit : {1, 2}) {
        auto expected = FourUsers();
        ApplyNeighbourLimit(*expected, limit);
        auto garbled = TableOf({
            ",A,B,C,D",
            "A,1.0,0.9,0.6,0.1",
            "B,0.95,1.0,0.4,0.8",
            "C,0.99,x,1.0,0.5",
            "D,,0.97,0.98,1.0",
        });
        ApplyNeighbourLimit(*garbled, limit);
        EXPECT_EQ(RenderCells(*garbled), RenderCells(*expected)) << "limit " << limit;
    }
}

TEST(ApplyNeighbourLimitTest, EmptyCellRaisesAtTheFirstReadWithItsPosition) {
    static const struct {
        const char* rowB;
        const char* rowC;
        const char* row;
        const char* column;
    } cases[] = {
        {"B,0.9,1.0,,0.8", "C,0.6,0.4,1.0,0.5", "B", "C"},
        {"B,0.9,1.0,0.4,0.8", "C,0.6,0.4,,0.5", "C", "C"},  // the diagonal is read too
        {"B,0.9,1.0,0.4,", "C,0.6,0.4,1.0,", "B", "D"},
        {"B,0.9,1.0,,", "C,0.6,0.4,1.0,0.5", "B", "C"},
    };
    for (const auto& c : cases) {
        auto table =
            TableOf({",A,B,C,D", "A,1.0,0.9,0.6,0.1", c.rowB, c.rowC, "D,0.1,0.8,0.5,1.0"});
        auto error = Catch<EInvalidArgument>([&] { ApplyNeighbourLimit(*table, 1); });
        ASSERT_TRUE(error) << c.rowB << " / " << c.rowC;
        EXPECT_STREQ(error->what(), "The cell's value is unavailable.");
        EXPECT_EQ(error->Context().Row, c.row);
        EXPECT_EQ(error->Context().Column, c.column);

        // Without the limit the cells are not read.
        auto unlimited =
            TableOf({",A,B,C,D", "A,1.0,0.9,0.6,0.1", c.rowB, c.rowC, "D,0.1,0.8,0.5,1.0"});
        EXPECT_NO_THROW(ApplyNeighbourLimit(*unlimited, 0));
    }
}

// The limit as the plain procedure states it: the full sort of the row's available cells, the
// cells after position limit demoted, then column i overwritten with row i by indices.
void ReferenceLimit(TZytoPrimitiveTable& table, int limit) {
    if (limit <= 0 || limit >= table.GetColumnCount()) return;
    TCellList sorted;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        table.GetSortedRow(i, sorted);
        for (int k = limit + 1; k < sorted.Count(); ++k) sorted[k]->SetValue(-1.0);
        for (int j = 0; j < table.GetRowCount(); ++j) table.SetValue(j, i, table.GetValue(i, j));
    }
}

// Random square matrices whose values come from a few levels, each with a jitter below the
// sort's tolerance, so most rows hold cells that the sort counts as equal and the choice of
// which of them is demoted rests on the sort's exact steps.
class RandomMatrices {
  public:
    explicit RandomMatrices(unsigned seed) : FRandom(seed) {}

    // emptyShare: the share of cells left without a value.
    std::vector<std::string> Next(int size, double emptyShare) {
        static const double levels[] = {0.9, 0.5, 0.3, 0.1};
        std::uniform_int_distribution<int> level(0, 3);
        std::uniform_real_distribution<double> jitter(0.0, 9e-7);
        std::bernoulli_distribution exact(0.3);
        std::bernoulli_distribution empty(emptyShare);
        std::vector<std::string> lines(1, "");
        for (int j = 0; j < size; ++j) lines[0] += ",n" + std::to_string(j);
        for (int i = 0; i < size; ++i) {
            std::string line = "n" + std::to_string(i);
            for (int j = 0; j < size; ++j) {
                line += ',';
                if (empty(FRandom)) continue;
                double value = levels[level(FRandom)];
                if (!exact(FRandom)) value += jitter(FRandom);
                char field[32];
                std::snprintf(field, sizeof field, "%.17g", value);
                line += field;
            }
            lines.push_back(line);
        }
        return lines;
    }

    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }

  private:
    std::mt19937 FRandom;
};

std::unique_ptr<TZytoPrimitiveTable> TableOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines) list.Add(line);
    return std::make_unique<TZytoPrimitiveTable>(list);
}

// Exact values, not rendered ones: jittered ties differ only far behind the sixth digit.
bool SameCells(const TZytoPrimitiveTable& a, const TZytoPrimitiveTable& b) {
    for (int i = 0; i < a.GetRowCount(); ++i) {
        for (int j = 0; j < a.GetColumnCount(); ++j) {
            const TZytoCell* x = a.GetCell(i, j);
            const TZytoCell* y = b.GetCell(i, j);
            if (x->IsAvailable() != y->IsAvailable()) return false;
            if (x->IsAvailable() && x->GetValue() != y->GetValue()) return false;
        }
    }
    return true;
}

// The limit against the full-sort procedure on the matrix of lines: the same cells, or else the
// same failure, raised before any change and naming a cell without a value (a table is never
// used after that error, so the limit checks first).
void ExpectLikeTheFullSort(const std::vector<std::string>& lines, int limit) {
    auto fast = TableOf(lines);
    auto reference = TableOf(lines);
    auto fastError = Catch<EInvalidArgument>([&] { ApplyNeighbourLimit(*fast, limit); });
    auto referenceError = Catch<EInvalidArgument>([&] { ReferenceLimit(*reference, limit); });
    ASSERT_EQ(fastError.has_value(), referenceError.has_value());
    ASSERT_TRUE(SameCells(*fast, fastError ? *TableOf(lines) : *reference));
    if (fastError) {
        EXPECT_FALSE(fast->IsAvailable(*fastError->Context().Row, *fastError->Context().Column));
    }
}

TEST(ApplyNeighbourLimitTest, MatchesTheFullSortOnTies) {
    RandomMatrices random(20240611);
    for (int round = 0; round < 400; ++round) {
        const int size = random.Uniform(2, 40);
        const int limit = random.Uniform(1, size - 1);
        const auto lines = random.Next(size, 0.0);
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size) +
                     ", limit " + std::to_string(limit));
        ExpectLikeTheFullSort(lines, limit);
        if (HasFatalFailure()) return;
    }
}

TEST(ApplyNeighbourLimitTest, MatchesTheFullSortOrFailsBeforeAnyChange) {
    RandomMatrices random(77);
    for (int round = 0; round < 200; ++round) {
        const int size = random.Uniform(2, 30);
        const int limit = random.Uniform(1, size - 1);
        const auto lines = random.Next(size, 0.02);
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size) +
                     ", limit " + std::to_string(limit));
        ExpectLikeTheFullSort(lines, limit);
        if (HasFatalFailure()) return;
    }
}

// The rows on several threads; rows this long take every kind of partition pass; a few empty
// cells besides.
TEST(ApplyNeighbourLimitTest, LargeMatricesMatchTheFullSort) {
    const TForcedRanges forced(4);
    RandomMatrices random(5150);
    static const struct {
        int size;
        int limit;
        double emptyShare;
    } cases[] = {{800, 10, 0.0}, {870, 150, 0.0}, {900, 27, 0.000002}};
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", limit " + std::to_string(c.limit));
        ExpectLikeTheFullSort(random.Next(c.size, c.emptyShare), c.limit);
    }
}

}  // namespace
}  // namespace orbitrelle
