/*
 * Checks how CompareCells orders cells and how the sorting calls of TZytoPrimitiveTable and
 * TCellList apply that order. Small tables are built from text lines or by RowOf, and the sorted
 * entries are compared as pointers to the table's cells, so cells of equal value can still be told
 * apart. That makes the order of tied cells part of what is pinned. The last test holds SortPrefix
 * against a full sort on generated rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TableTesting.h"

namespace orbitrelle {
namespace {

using table_testing::Items;
using table_testing::Values;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Property;
using ::testing::Throws;

// One row "r" holding the values in order.
std::unique_ptr<TZytoPrimitiveTable> RowOf(const std::vector<double>& values) {
    auto table = std::make_unique<TZytoPrimitiveTable>();
    table->AddRow("r");
    for (std::size_t j = 0; j < values.size(); ++j) {
        // A new column gives the existing row an unavailable cell; SetValue then makes it
        // available, so the sorted list covers the whole row.
        table->AddColumn("c" + std::to_string(j));
        table->SetValue(0, static_cast<int>(j), values[j]);
    }
    return table;
}

TEST(TZytoPrimitiveTableOrderingTest, CompareCells) {
    // The larger value goes first, so 0.500002 against 0.5 gives -1. A gap of 0.0000005 is a tie
    // in either direction, one of 0.000002 is not.
    static const struct {
        double a, b;
        int expected;
    } cases[] = {
        {0.5, 0.5000005, 0}, {0.5000005, 0.5, 0}, {0.5, 0.5, 0},  {0.500002, 0.5, -1},
        {0.5, 0.500002, 1},  {3.0, -3.0, -1},     {-1.0, 0.0, 1},
    };
    for (const auto& c : cases) {
        const TZytoCell a(c.a);
        const TZytoCell b(c.b);
        EXPECT_EQ(CompareCells(&a, &b), c.expected) << c.a << " against " << c.b;
    }
}

TEST(TZytoPrimitiveTableOrderingTest, GetSortedRowGivesTheAvailableCellsLargestFirst) {
    auto table = table_testing::TableOf({"x,a,b,c,d", "r,0.3,,0.9,0.5", "s,,,,"});
    TCellList list;
    // This cell is not in the table, so finding it gone shows that GetSortedRow replaces the
    // list's contents instead of appending.
    TZytoCell stranger;
    list.Add(&stranger);
    table->GetSortedRow(0, list);
    EXPECT_THAT(Items(list),
                ElementsAre(table->GetCell(0, 2), table->GetCell(0, 3), table->GetCell(0, 0)));
    // The entries are the table's cells: a change through the list reaches the table.
    list[0]->SetValue(-1.0);
    EXPECT_EQ(table->GetValue(0, 2), -1.0);

    table->GetSortedRow(1, list);
    EXPECT_THAT(Items(list), IsEmpty());
    EXPECT_THAT([&] { table->GetSortedRow(2, list); },
                Throws<EListError>(Property(&EListError::Index, 2)));
}

// Cells that compare equal leave the quicksort in the order its steps give, which later decides
// which of tied similarities are kept; a stable sort would give other orders.
TEST(TZytoPrimitiveTableOrderingTest, OrderOfTiedCells) {
    // Three equal values come out as columns 2, 1, 0, where a stable sort would keep 0, 1, 2. In
    // the last case equality is not transitive, so the result depends on which pairs are compared:
    // column 3 with 0.4999992 lands ahead of column 0 with 0.5.
    static const struct {
        std::vector<double> values;
        std::vector<int> columns;  // of the cells in sorted order
    } cases[] = {
        {{1, 2, 3}, {2, 1, 0}},
        {{0.5, 0.5, 0.5}, {2, 1, 0}},
        {{0.5, 0.9, 0.5, 0.9, 0.5}, {3, 1, 4, 0, 2}},
        {{0.3, 0.7, 0.7, 0.1, 0.7, 0.3}, {2, 4, 1, 0, 5, 3}},
        // Within the tolerance of their neighbours but not of each other.
        {{0.5, 0.5000008, 0.5000016, 0.4999992}, {2, 1, 3, 0}},
    };
    for (const auto& c : cases) {
        auto table = RowOf(c.values);
        std::vector<TZytoCell*> expected;
        for (int column : c.columns) expected.push_back(table->GetCell(0, column));
        TCellList list;
        table->GetSortedRow(0, list);
        EXPECT_THAT(Items(list), ElementsAreArray(expected)) << ::testing::PrintToString(c.values);
    }
}

TEST(TZytoPrimitiveTableOrderingTest, GetSortedColumn) {
    auto table = table_testing::TableOf({"x,a,b", "r1,0.5,1", "r2,,1", "r3,0.5,1", "r4,0.5,1"});
    TCellList list;
    table->GetSortedColumn(0, list);
    EXPECT_THAT(Items(list),
                ElementsAre(table->GetCell(3, 0), table->GetCell(2, 0), table->GetCell(0, 0)));
    // Index 2 would be a valid row here, so the error shows that the check uses the column count.
    EXPECT_THAT([&] { table->GetSortedColumn(2, list); },
                Throws<EListError>(Property(&EListError::Index, 2)));
}

// A column counts only if both rows have a value in it: a and d here, which drops the 3 of A and
// the 6 of B. Equal positions in the two lists need not mean the same column, as listA starts with
// d and listB with a.
TEST(TZytoPrimitiveTableOrderingTest, GetCommonSortedRowsSortsEachListByItself) {
    auto table = table_testing::TableOf({"x,a,b,c,d", "A,1,,3,2", "B,5,6,,4"});
    TCellList listA;
    TCellList listB;
    listA.Add(nullptr);
    listB.Add(nullptr);
    table->GetCommonSortedRows(0, 1, listA, listB);
    EXPECT_THAT(Items(listA), ElementsAre(table->GetCell(0, 3), table->GetCell(0, 0)));
    EXPECT_THAT(Items(listB), ElementsAre(table->GetCell(1, 0), table->GetCell(1, 3)));
    EXPECT_THAT([&] { table->GetCommonSortedRows(0, 2, listA, listB); },
                Throws<EListError>(Property(&EListError::Index, 2)));
}

// SortPrefix stops sorting ranges that lie wholly behind the prefix; the prefix must come out
// exactly as Sort leaves it, tied cells included.
TEST(TZytoPrimitiveTableOrderingTest, SortPrefixMatchesSortOnThePrefix) {
    std::mt19937 random(20240611);
    const double levels[] = {0.1, 0.4, 0.4000015, 0.7, 0.9};
    std::uniform_int_distribution<int> level(0, 4);
    // Two draws from one level differ by at most 2e-7, which compares as equal, so the rows are
    // rich in ties.
    std::uniform_real_distribution<double> jitter(-1e-7, 1e-7);
    for (int trial = 0; trial < 400; ++trial) {
        const int count = std::uniform_int_distribution<int>(1, 40)(random);
        std::vector<double> values;
        for (int k = 0; k < count; ++k) values.push_back(levels[level(random)] + jitter(random));
        auto table = RowOf(values);
        TCellList sorted;
        table->GetSortedRow(0, sorted);
        // The index is inclusive and may lie past the end: with 5 cells, last 6 compares min(7, 5)
        // = 5 entries.
        const int last = std::uniform_int_distribution<int>(0, count + 1)(random);
        TCellList prefix;
        // Where ties end up depends on the starting order, so the cells go in by column.
        for (int j = 0; j < count; ++j) prefix.Add(table->GetCell(0, j));
        prefix.SortPrefix(CompareCells, last);

        std::vector<TZytoCell*> expected = Items(sorted);
        std::vector<TZytoCell*> actual = Items(prefix);
        const std::size_t shown =
            std::min<std::size_t>(static_cast<std::size_t>(last) + 1, expected.size());
        expected.resize(shown);
        actual.resize(shown);
        ASSERT_EQ(actual, expected) << "trial " << trial << ", last " << last << ", values "
                                    << ::testing::PrintToString(Values(sorted));
    }
}

}  // namespace
}  // namespace orbitrelle
