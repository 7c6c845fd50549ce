/*
 * Checks the operations that reshape or merge a TZytoPrimitiveTable: deleting, Assign,
 * AssignTransposed, the imports, and the counts and value arrays read from a line. Tables are
 * built from lines in the text matrix format, changed, then compared with the string that Render
 * gives, where "_" stands for an unavailable cell. Where cell identity matters, pointers taken
 * before the change are compared with those the table hands out afterwards. Errors are matched by
 * class together with their index or message, and several tests then look at the table again,
 * since a failed call must leave a known state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TableTesting.h"

namespace orbitrelle {
namespace {

using table_testing::Render;
using table_testing::TableOf;
using ::testing::ElementsAre;
using ::testing::Property;
using ::testing::StrEq;
using ::testing::Throws;
using ::testing::ThrowsMessage;

// Throws catches by reference, so this also accepts a class derived from EListError.
// StringListError is the narrower check: it demands EStringListError and reads the index through
// the base class.
auto ListError(int index) { return Throws<EListError>(Property(&EListError::Index, index)); }
auto StringListError(int index) {
    return Throws<EStringListError>(Property(&EListError::Index, index));
}

using TCellsByName = std::map<std::pair<std::string, std::string>, TZytoCell*>;

// Keys each cell by its row and column name instead of its position, so the same cell can be found
// again after deletions have shifted the indexes. The names are copied into the keys, which
// therefore outlive changes to the table.
TCellsByName CellsByName(const TZytoPrimitiveTable& table) {
    TCellsByName cells;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            cells[{std::string(table.GetRowNames()[i]), std::string(table.GetColumnNames()[j])}] =
                table.GetCell(i, j);
        }
    }
    return cells;
}

TEST(TZytoPrimitiveTableEditingTest, DeleteByNameAndByIndex) {
    auto table = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,5,6", "r3,7,8,9"});
    // The row is stored as "r2": names are found whatever their letter case.
    table->DeleteRow("R2");
    EXPECT_EQ(Render(*table), "a,b,c | r1: 1 2 3 | r3: 7 8 9");
    table->DeleteColumn(2);
    EXPECT_EQ(Render(*table), "a,b | r1: 1 2 | r3: 7 8");
    table->DeleteColumn("A");
    EXPECT_EQ(Render(*table), "b | r1: 2 | r3: 8");
    // The lookup must follow the shift: r3 started at index 2 and moved up when r2 went.
    EXPECT_EQ(table->GetRowNames().IndexOf("r3"), 1);
    table->DeleteRow(0);
    EXPECT_EQ(Render(*table), "b | r3: 8");

    EXPECT_THAT([&] { table->DeleteRow("r2"); },
                ThrowsMessage<Exception>(StrEq("The row named \"r2\" was not existing.")));
    // The message repeats the name as the caller spelled it, "A", although the deleted column was
    // "a".
    EXPECT_THAT([&] { table->DeleteColumn("A"); },
                ThrowsMessage<Exception>(StrEq("The column named \"A\" was not existing.")));
    // One row and one column are left, so 1 is the first index past the end of either list.
    EXPECT_THAT([&] { table->DeleteRow(1); }, StringListError(1));
    EXPECT_THAT([&] { table->DeleteRow(-1); }, StringListError(-1));
    EXPECT_THAT([&] { table->DeleteColumn(1); }, StringListError(1));
    EXPECT_EQ(Render(*table), "b | r3: 8");
}

TEST(TZytoPrimitiveTableEditingTest, DeletingKeepsTheOtherCells) {
    auto table = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,5,6"});
    TZytoCell* r1a = table->GetCell(0, 0);
    TZytoCell* r2c = table->GetCell(1, 2);
    table->DeleteColumn(1);
    table->AddRow("r3");
    EXPECT_EQ(table->GetCell(0, 0), r1a);
    // Cell c of r2 moves from column 2 to column 1 when b goes, yet stays the same object; adding
    // a row must not replace it either.
    EXPECT_EQ(table->GetCell(1, 1), r2c);
    EXPECT_EQ(r2c->GetValue(), 6.0);
}

// One pass over the table must end exactly as DeleteRow and DeleteColumn name by name would.
TEST(TZytoPrimitiveTableEditingTest, DeleteRowsAndColumnsMatchesDeletingOneByOne) {
    const std::vector<std::vector<std::string_view>> nameLists = {
        {},
        {"a", "C"},
        {"c", "A", "b"},
        {"B", "B"},       // deleted the first time, not existing the second
        {"b", "B"},       // likewise when the letter case differs
        {"K"},            // a column only: the row is missing, nothing is deleted
        {"R"},            // a row only: the row goes, then the column is missing
        {"A", "R", "C"},  // A goes, R's row goes, C is never reached
        {"C", "x"},
    };
    // Both tables of a round are built from these lines, so they start equal. The corner field "x"
    // is neither a row nor a column name, so the last list deletes C and then fails on the missing
    // row x.
    const std::initializer_list<std::string_view> lines = {"x,A,B,C,K", "A,1,2,3,4", "B,5,6,,8",
                                                           "C,9,10,11,12", "R,13,14,15,16"};
    for (const auto& names : nameLists) {
        TStringList list;
        for (std::string_view name : names) list.Add(name);
        SCOPED_TRACE(::testing::PrintToString(names));

        auto expected = TableOf(lines);
        std::optional<std::string> expectedError;
        // The reference run stops at the first error but keeps what was deleted before it. With
        // the list A, R, C, both lines named A and the row R are gone when the missing column R
        // raises.
        try {
            for (std::string_view name : names) {
                expected->DeleteRow(name);
                expected->DeleteColumn(name);
            }
        } catch (const Exception& e) {
            expectedError = e.what();
        }

        auto table = TableOf(lines);
        const TCellsByName before = CellsByName(*table);
        std::optional<std::string> error;
        try {
            table->DeleteRowsAndColumns(list);
        } catch (const Exception& e) {
            // The catch also takes derived classes, so the exact type is compared: a missing name
            // raises Exception itself, not one of the index errors.
            EXPECT_EQ(typeid(e), typeid(Exception));
            error = e.what();
        }
        EXPECT_EQ(error, expectedError);
        EXPECT_EQ(Render(*table), Render(*expected));
        // Only addresses are compared, as the cells of deleted lines in before are already freed.
        // A name pair that was not there before makes at() throw.
        for (const auto& [position, cell] : CellsByName(*table)) {
            EXPECT_EQ(cell, before.at(position)) << position.first << "," << position.second;
        }
        // Every row is exactly as long as the column list.
        for (int i = 0; i < table->GetRowCount(); ++i) {
            // CellsByName stops at the column count and would not see a surplus cell behind it, so
            // the index just past the end is tried on each row.
            EXPECT_THAT([&] { table->GetCell(i, table->GetColumnCount()); },
                        ListError(table->GetColumnCount()));
        }
        // The name lists answer lookups for the names that are left, and only for them.
        for (std::string_view name : {"A", "B", "C", "K", "R"}) {
            // Positions count too, not just presence: after deleting A and C, row B must answer 0
            // and row R must answer 1.
            EXPECT_EQ(table->GetRowNames().IndexOf(name), expected->GetRowNames().IndexOf(name));
            EXPECT_EQ(table->GetColumnNames().IndexOf(name),
                      expected->GetColumnNames().IndexOf(name));
        }
    }
}

// The rows close up on several threads, with adopted cells among them.
TEST(TZytoPrimitiveTableEditingTest, DeleteRowsAndColumnsOnThreads) {
    // Has to live until the end of the test, so that the deletions below run while it is in force.
    const TForcedRanges forced(4);
    constexpr int kSize = 60;
    TStringList lines;
    std::string header = "x";
    for (int j = 0; j < kSize; ++j) header += ",n" + std::to_string(j);
    lines.Add(header);
    for (int i = 0; i < kSize; ++i) {
        std::string line = "n" + std::to_string(i);
        for (int j = 0; j < kSize; ++j) line += "," + std::to_string(i * kSize + j);
        lines.Add(line);
    }
    TStringList names;
    // Gives N7, N30 and N53, in upper case against the stored "n7", "n30" and "n53"; 57 rows and
    // 57 columns remain.
    for (int k = 7; k < kSize; k += 23) names.Add("N" + std::to_string(k));
    TZytoPrimitiveTable expected(lines);
    TZytoPrimitiveTable table(lines);
    // Places twelve cells at scattered columns, for example row 5, column 35. The one at (30, 30)
    // is deleted with its lines and the other eleven survive and move. Their negative values
    // cannot be confused with the parsed ones, which run from 0 to 3599. Each table takes
    // ownership of what it is given, so each gets its own cell.
    for (int k = 0; k < kSize; k += 5) {
        table.SetCell(k, (k * 7) % kSize, std::make_unique<TZytoCell>(-1.0 - k));
        expected.SetCell(k, (k * 7) % kSize, std::make_unique<TZytoCell>(-1.0 - k));
    }
    for (int k = 0; k < names.Count(); ++k) {
        expected.DeleteRow(names[k]);
        expected.DeleteColumn(names[k]);
    }
    table.DeleteRowsAndColumns(names);
    // ASSERT rather than EXPECT: the loops below index expected by the sizes of table.
    ASSERT_EQ(table.GetRowCount(), expected.GetRowCount());
    ASSERT_EQ(table.GetColumnCount(), expected.GetColumnCount());
    for (int i = 0; i < table.GetRowCount(); ++i) {
        ASSERT_EQ(table.GetRowNames()[i], expected.GetRowNames()[i]);
        for (int j = 0; j < table.GetColumnCount(); ++j)
            ASSERT_EQ(table.GetValue(i, j), expected.GetValue(i, j)) << i << "," << j;
    }
}

TEST(TZytoPrimitiveTableEditingTest, AssignKeepsTheCellsAtKeptPositions) {
    auto table = TableOf({"x,A,B,C", "r1,1,2,3", "r2,4,5,6", "r3,7,8,9"});
    // Overwriting the names in place makes the surplus last column and row bear the same name as
    // an earlier one; the last ones are the ones to go.
    auto source = TableOf({"x,C,A", "r3,10,", "q,,13"});
    // Leaves a cell that is unavailable but holds 11, to show that Assign copies the value behind
    // an unavailable cell as well.
    source->GetCell(0, 1)->SetValue(11.0);
    source->GetCell(0, 1)->SetAvailable(false);
    source->GetCell(1, 0)->SetExtraValue(0.25);
    // The source is 2 by 2, so these four positions exist in both tables and must keep their
    // objects.
    const std::vector<TZytoCell*> kept = {table->GetCell(0, 0), table->GetCell(0, 1),
                                          table->GetCell(1, 0), table->GetCell(1, 1)};

    table->Assign(*source);

    EXPECT_EQ(Render(*table), "C,A | r3: 10 _ | q: _ 13");
    EXPECT_EQ(kept, (std::vector<TZytoCell*>{table->GetCell(0, 0), table->GetCell(0, 1),
                                             table->GetCell(1, 0), table->GetCell(1, 1)}));
    EXPECT_EQ(table->GetCell(1, 0)->GetExtraValue(), 0.25);
    table->GetCell(0, 1)->SetAvailable(true);
    EXPECT_EQ(table->GetValue(0, 1), 11.0);
    // Before the call r3 and C both stood at index 2; the lookup must give the new place, not the
    // one of the removed last line.
    EXPECT_EQ(table->GetRowNames().IndexOf("r3"), 0);
    EXPECT_EQ(table->GetColumnNames().IndexOf("C"), 0);
}

TEST(TZytoPrimitiveTableEditingTest, AssignGrowsASmallerTable) {
    auto table = TableOf({"x,b", "s,1"});
    TZytoCell* first = table->GetCell(0, 0);
    auto source = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,,6"});
    table->Assign(*source);
    EXPECT_EQ(Render(*table), Render(*source));
    // Position (0, 0) keeps its object although its column is now named "a" and "b" has moved to
    // index 1.
    EXPECT_EQ(table->GetCell(0, 0), first);

    TZytoPrimitiveTable empty;
    table->Assign(empty);
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_EQ(table->GetColumnCount(), 0);
}

TEST(TZytoPrimitiveTableEditingTest, AssignTransposed) {
    auto source = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,,6"});
    source->GetCell(1, 2)->SetExtraValue(0.5);

    TZytoPrimitiveTable table;
    table.AssignTransposed(*source);
    EXPECT_EQ(Render(table), "r1,r2 | a: 1 4 | b: 2 _ | c: 3 6");
    // The extra value travels with its cell, from (1, 2) in the source to (2, 1) here.
    EXPECT_EQ(table.GetCell(2, 1)->GetExtraValue(), 0.5);

    // Shrinks from 4 by 4 to 3 by 2, with names that collide on the way: r1 is already column 1
    // and also a row, and c is the surplus last row. The line "v" has no fields, so its cells
    // start unavailable.
    auto larger = TableOf({"x,p,q,r,s", "r1,1,1,1,1", "w,2,2,2,2", "v", "c,3,3,3,3"});
    larger->AssignTransposed(*source);
    EXPECT_EQ(Render(*larger), "r1,r2 | a: 1 4 | b: 2 _ | c: 3 6");
}

TEST(TZytoPrimitiveTableEditingTest, ImportCellCopiesAvailabilityAndValueOnly) {
    auto source = TableOf({"x,a,b", "r,2,"});
    source->GetCell(0, 0)->SetExtraValue(9.0);
    auto table = TableOf({"x,a", "r,5"});
    table->GetCell(0, 0)->SetExtraValue(3.0);

    // The source position comes first, then the target. Source cell (0, 1) is the empty field, so
    // the target turns unavailable and still holds its 5.
    table->ImportCell(*source, 0, 1, 0, 0);
    EXPECT_FALSE(table->IsAvailable(0, 0));
    table->GetCell(0, 0)->SetAvailable(true);
    EXPECT_EQ(table->GetValue(0, 0), 5.0);

    table->ImportCell(*source, 0, 0, 0, 0);
    EXPECT_EQ(table->GetValue(0, 0), 2.0);
    EXPECT_EQ(table->GetCell(0, 0)->GetExtraValue(), 3.0);

    // The first call fails on the source's column, the second on the target's row; both report the
    // offending index.
    EXPECT_THAT([&] { table->ImportCell(*source, 0, 2, 0, 0); }, ListError(2));
    EXPECT_THAT([&] { table->ImportCell(*source, 0, 0, 1, 0); }, ListError(1));
}

enum TImport { kRow, kRowAsColumn, kColumn, kColumnAsRow };

// index counts source rows for kRow and kRowAsColumn, and source columns for the other two.
int Import(TZytoPrimitiveTable& table, const TZytoPrimitiveTable& source, TImport kind, int index,
           bool addMissing) {
    switch (kind) {
        case kRow:
            return table.ImportRow(source, index, addMissing);
        case kRowAsColumn:
            return table.ImportRowAsColumn(source, index, addMissing);
        case kColumn:
            return table.ImportColumn(source, index, addMissing);
        case kColumnAsRow:
            return table.ImportColumnAsRow(source, index, addMissing);
    }
    // None of the four enumerators gets here; it gives the function a result on every path.
    return -1;
}

TEST(TZytoPrimitiveTableEditingTest, ImportsMatchLinesByName) {
    // Columns a, b, c; rows r1 (1 2 3) and r2 (4 _ 6).
    auto source = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,,6"});
    // In the first case r2 exists, so a and c bring 4 and 6, z has no counterpart and keeps 9, and
    // b is skipped. In the second, r1 is appended as row 1 and b as a last column, which leaves r2
    // without a value there. In the third, the source's empty field overwrites an available 7 with
    // unavailable.
    static const struct {
        TImport kind;
        int index;
        // Governs the cross lines only. The target line itself is added even when this is false,
        // as r1 is in the fourth case.
        bool addMissing;
        std::vector<std::string_view> target;
        // The target line's index: 0 where the name was already there, 1 where the line was
        // appended behind an existing one.
        int result;
        const char* expected;
    } cases[] = {
        {kRow, 1, false, {"x,A,z,c", "r2,9,9,9", "q"}, 0, "A,z,c | r2: 4 9 6 | q: _ _ _"},
        {kRow, 0, true, {"x,A,z,c", "r2,9,9,9"}, 1, "A,z,c,b | r2: 9 9 9 _ | r1: 1 _ 3 2"},
        {kRow, 1, false, {"x,b", "r2,7"}, 0, "b | r2: _"},
        {kRowAsColumn, 0, false, {"x,z", "a,5", "C,6", "y"}, 1, "z,r1 | a: 5 1 | C: 6 3 | y: _ _"},
        {kRowAsColumn, 1, true, {"x,R2", "a,5"}, 0, "R2 | a: 4 | b: _ | c: 6"},
        {kColumn, 2, false, {"x,z", "r2,1", "q,2"}, 1, "z,c | r2: 1 6 | q: 2 _"},
        {kColumn, 0, true, {"x,a"}, 0, "a | r1: 1 | r2: 4"},
        {kColumnAsRow, 1, true, {"x,r2", "b,8"}, 0, "r2,r1 | b: _ 2"},
        {kColumnAsRow, 0, false, {"x,R1"}, 0, "R1 | a: 1"},
    };
    for (const auto& c : cases) {
        TStringList lines;
        for (std::string_view line : c.target) lines.Add(line);
        TZytoPrimitiveTable table(lines);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Import(table, *source, c.kind, c.index, c.addMissing), c.result);
        EXPECT_EQ(Render(table), c.expected);
    }
}

TEST(TZytoPrimitiveTableEditingTest, ImportOfAMissingSourceLineChangesNothing) {
    auto source = TableOf({"x,a,b,c", "r1,1,2,3", "r2,4,,6"});
    auto table = TableOf({"x,z", "q,1"});
    for (TImport kind : {kRow, kRowAsColumn, kColumn, kColumnAsRow}) {
        // 3 lies outside both the two rows and the three columns of the source, so one pair of
        // indexes serves all four kinds. Adding is switched on, so any line added before the index
        // check would show in the final Render.
        for (int index : {-1, 3}) {
            EXPECT_THAT([&] { Import(*table, *source, kind, index, true); }, StringListError(index))
                << kind;
        }
    }
    EXPECT_EQ(Render(*table), "z | q: 1");
}

TEST(TZytoPrimitiveTableEditingTest, CountsAndValueArrays) {
    auto table = TableOf({"x,a,b,c", "r1,1,,3", "r2,,,6"});
    EXPECT_EQ(table->GetAvailableCountInRow(0), 2);
    EXPECT_EQ(table->GetAvailableCountInRow(1), 1);
    EXPECT_EQ(table->GetAvailableCountInColumn(0), 1);
    EXPECT_EQ(table->GetAvailableCountInColumn(1), 0);
    EXPECT_EQ(table->GetAvailableCountInColumn(2), 2);

    // Starts with two values so that appending can be told from overwriting; the second call then
    // appends behind the first one's results.
    TValueArray values{7.0, 8.0};
    table->GetRowValues(0, values);
    EXPECT_THAT(values.Values(), ElementsAre(7.0, 8.0, 1.0, 3.0));
    table->GetColumnValues(2, values);
    EXPECT_THAT(values.Values(), ElementsAre(7.0, 8.0, 1.0, 3.0, 3.0, 6.0));

    EXPECT_THAT([&] { table->GetAvailableCountInRow(2); }, ListError(2));
    EXPECT_THAT([&] { table->GetAvailableCountInColumn(-1); }, ListError(-1));
    EXPECT_THAT([&] { table->GetRowValues(-1, values); }, ListError(-1));
    EXPECT_THAT([&] { table->GetColumnValues(3, values); }, ListError(3));
}

TEST(TZytoPrimitiveTableEditingTest, OperationsThatVisitNoCellCheckNoIndex) {
    TCellList list;
    TValueArray values;
    auto noColumns = TableOf({"x", "r1"});
    // An index is checked only when a cell is reached. Without columns a row has no cells to
    // visit, so even row 99 gives 0.
    EXPECT_EQ(noColumns->GetAvailableCountInRow(99), 0);
    noColumns->GetRowValues(99, values);
    // A leftover entry shows that the list is cleared even though no cell is visited.
    list.Add(nullptr);
    noColumns->GetSortedRow(99, list);
    EXPECT_EQ(list.Count(), 0);
    // The reverse direction does visit a cell: row r1 exists, so column 0 is looked up in it and
    // raises.
    EXPECT_THAT([&] { noColumns->GetAvailableCountInColumn(0); }, ListError(0));

    auto noRows = TableOf({"x,a,b"});
    EXPECT_EQ(noRows->GetAvailableCountInColumn(-5), 0);
    noRows->GetColumnValues(-5, values);
    list.Add(nullptr);
    noRows->GetSortedColumn(-5, list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(values.Length(), 0);
}

TEST(TZytoPrimitiveTableEditingTest, SetAllUnavailableKeepsTheValues) {
    auto table = TableOf({"x,a,b", "r1,1,2", "r2,,4"});
    table->SetAllUnavailable();
    EXPECT_EQ(Render(*table), "a,b | r1: _ _ | r2: _ _");
    // Making two cells available again without setting them brings back their old 4 and 1.
    table->GetCell(1, 1)->SetAvailable(true);
    table->GetCell(0, 0)->SetAvailable(true);
    EXPECT_EQ(Render(*table), "a,b | r1: 1 _ | r2: _ 4");
}

}  // namespace
}  // namespace orbitrelle
