/*
 * Checks how TZytoPrimitiveTable is built from text lines or name lists, and how its rows, columns
 * and cells are then read, changed and freed. Expected tables are mostly written in the compact
 * form given by Render, where an underscore stands for an unavailable cell. Failures are pinned by
 * exception type, message, refused index and line number, because callers can see all of these.
 * The last tests follow the ownership of cells passed to SetCell until they are replaced, deleted
 * or destroyed with the table.
 */
#include "table/TZytoPrimitiveTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "table/TableTesting.h"

namespace orbitrelle {
namespace {

using table_testing::Fill;
using table_testing::LinesOf;
using table_testing::Render;
using table_testing::TableOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Property;
using ::testing::StrEq;
using ::testing::Throws;
using ::testing::ThrowsMessage;

// Matches a callable that throws EListError carrying exactly this index, so a test can tell which
// of several bad positions was refused.
auto ListError(int index) { return Throws<EListError>(Property(&EListError::Index, index)); }

TEST(TZytoPrimitiveTableTest, WorkedExampleOfTheTextMatrixFormat) {
    // The first header field names no column. Unquoted spaces vanish, so C D becomes CD, while
    // quoted ones stay. In the second row 4,5 is a single quoted field that is no number, and the
    // trailing comma only adds an empty surplus field. The third row is short, and its missing
    // fields become unavailable cells.
    auto table = TableOf({
        "user, \"Item A\" ,'Item B',C D",
        "u1,1.5,,x",
        "\"u 2\", 2 ,\"4,5\",-3e2,",
        "u3",
    });
    EXPECT_EQ(Render(*table), "Item A,Item B,CD | u1: 1.5 _ _ | u 2: 2 _ -300 | u3: _ _ _");
}

TEST(TZytoPrimitiveTableTest, ShapesMadeByTheLines) {
    // The first line is the header even when it is empty, and a later empty line is a row with an
    // empty name. A trailing comma in the header makes a column with an empty name, whereas
    // surplus empty fields in a row are ignored.
    static const struct {
        std::vector<std::string_view> lines;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"x,a,b"}, "a,b"},
        {{"x", "u1"}, " | u1:"},
        {{"x,a,b,c", "u1"}, "a,b,c | u1: _ _ _"},
        {{"x,a", "u1,1", "", "u2,2"}, "a | u1: 1 | : _ | u2: 2"},
        {{"x,a,"}, "a,"},
        {{"x,a", "u1,1,,,"}, "a | u1: 1"},
        {{"", "", "u1"}, " | : | u1:"},
    };
    for (const auto& c : cases) {
        TStringList lines;
        for (std::string_view line : c.lines) lines.Add(line);
        // The case without lines has no first line to print, hence the check of Count before the
        // index is used.
        EXPECT_EQ(Render(TZytoPrimitiveTable(lines)), c.expected)
            << "first line: " << (lines.Count() ? lines[0] : "");
    }
}

TEST(TZytoPrimitiveTableTest, ValueFields) {
    // A field that cannot be converted leaves its cell unavailable and does not stop the
    // construction. An exponent without digits is dropped, so 1e gives 1, but 1e999 is beyond the
    // range of a double and gives no value instead of infinity.
    static const struct {
        const char* field;
        const char* expected;  // the cell as Render shows it
    } cases[] = {
        {" 1 . 5 ", "1.5"},    // white space outside quotes is dropped
        {"\" 1.5 \"", "1.5"},  // the conversion allows leading and trailing spaces
        {"\"1 .5\"", "_"},     // but none inside
        {"-3e2", "-300"},     {"+2", "2"}, {".", "0"},     {"1e", "1"},   {"2.5E-1", "0.25"},
        {"e5", "_"},          {"x", "_"},  {"1e999", "_"}, {"0x10", "_"}, {"", "_"},
    };
    for (const auto& c : cases) {
        auto table = TableOf({"x,a", std::string("u,") + c.field});
        EXPECT_EQ(Render(*table), std::string("a | u: ") + c.expected) << "field " << c.field;
    }
}

TEST(TZytoPrimitiveTableTest, FailedConstructionNamesTheLine) {
    // Line numbers start at 1 with the header. Field 1 holds the row name, so field f belongs to
    // column index f - 2: a value in field 4 is refused with index 2. Names are compared without
    // regard to case, and the message quotes the later spelling. The marker is -2 because -1 is an
    // index that list errors really carry, for names not found.
    static const struct {
        std::vector<std::string_view> lines;
        const char* message;
        int listIndex;  // the refused index, or -2 for an error that is not a list error
        int line;
    } cases[] = {
        {{"x,a,A"}, "The column named \"A\" was already existing.", -2, 1},
        {{"x,a", "", ""}, "The row named \"\" was already existing.", -2, 3},
        {{"x,a", "Alice,1", "alice,2"}, "The row named \"alice\" was already existing.", -2, 3},
        {{"x", "u0", "u1,5"},
         "The line has a value in field 2, but the header names no columns.",
         0,
         3},
        {{"x,a", "u1,1,,2"},
         "The line has a value in field 4, but the header names only 1 column.",
         2,
         2},
        {{"x,a,b", "u1,1,2,3"},
         "The line has a value in field 4, but the header names only 2 columns.",
         2,
         2},
    };
    for (const auto& c : cases) {
        TStringList lines;
        for (std::string_view line : c.lines) lines.Add(line);
        // In each case the last line is the one that fails, so it identifies the case in the
        // output.
        SCOPED_TRACE(lines[lines.Count() - 1]);
        try {
            TZytoPrimitiveTable table(lines);
            ADD_FAILURE() << "built without error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Context().Line, c.line);
            const auto* listError = dynamic_cast<const EListError*>(&e);
            if (c.listIndex == -2) {
                // The dynamic type must be Exception itself; a derived class such as EListError
                // would fail here.
                EXPECT_EQ(typeid(e), typeid(Exception));
                EXPECT_STREQ(e.what(), c.message);
            } else {
                ASSERT_NE(listError, nullptr) << e.what();
                EXPECT_EQ(listError->Index(), c.listIndex);
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

// Rows are parsed side by side; errors must still come in the order of the lines, the name check
// of a line before its values.
TEST(TZytoPrimitiveTableTest, RowsOnThreadsRaiseTheFirstErrorInLineOrder) {
    const TForcedRanges forced(4);
    constexpr int kRows = 200;
    constexpr int kColumns = 100;
    // Builds a header and 200 rows of 100 values. Row longLine gets one value too many, and row
    // repeatedName is called U0, which clashes with u0 of row 0. That index must therefore not be
    // 0, or there would be no clash; -1 switches a fault off.
    const auto build = [](int longLine, int repeatedName, TStringList& lines) {
        std::string header = "x";
        for (int j = 0; j < kColumns; ++j) header += ",c" + std::to_string(j);
        lines.Add(header);
        for (int i = 0; i < kRows; ++i) {
            std::string line = i == repeatedName ? "U0" : "u" + std::to_string(i);
            for (int j = 0; j < kColumns; ++j) line += ",0.5";
            if (i == longLine) line += ",7";
            lines.Add(line);
        }
    };
    static const struct {
        int longLine, repeatedName;
        const char* message;
        int line;
    } cases[] = {
        {150, 180, "The line has a value in field 102, but the header names only 100 columns.",
         152},
        {150, 50, "The row named \"U0\" was already existing.", 52},
        {150, 150, "The row named \"U0\" was already existing.", 152},
        {-1, -1, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longLine);
        TStringList lines;
        build(c.longLine, c.repeatedName, lines);
        if (c.message == nullptr) {
            const TZytoPrimitiveTable table(lines);
            EXPECT_EQ(table.GetRowCount(), kRows);
            EXPECT_EQ(table.GetRowNames()[kRows - 1], "u199");
            EXPECT_EQ(table.GetValue(kRows - 1, kColumns - 1), 0.5);
            continue;
        }
        try {
            const TZytoPrimitiveTable table(lines);
            ADD_FAILURE() << "built without error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Context().Line, c.line);
        }
    }
}

// The rules differ from those of TZytoToolkit::SplitCSVLine, which clears its list first, turns
// two adjacent quotes into one quote character and trims only the ends of a field. There, two
// empty quotations would give two quote characters; here they give two empty fields. In the case
// with it's, the apostrophe ends the quotation and the next double quote opens a new one, so the
// comma after it belongs to the field.
TEST(TZytoPrimitiveTableTest, SplitLine) {
    static const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {""}},
        {",,", {"", "", ""}},
        {"a,", {"a", ""}},
        {"'a,b'", {"a,b"}},
        {"\"it's\",x", {"its,x"}},  // either quote closes the other's quotation
        {" a b ", {"ab"}},
        {"a\t\v\f\r\nb, c", {"ab", "c"}},
        {"x\"a b\"y,'c  d'", {"xa by", "c  d"}},  // quotations inside a field keep their spaces
        {"a,'b, c", {"a", "b, c"}},               // an unclosed quotation runs to the end
        {"\"\",''", {"", ""}},
        {"\xC3\xA9 \xA0,\x85", {"\xC3\xA9\xA0", "\x85"}},  // bytes from 128 up are not white space
    };
    TZytoPrimitiveTable table;
    for (const auto& c : cases) {
        // The list must be new for each case, because SplitLine appends to what it is given.
        TStringList fields;
        table.SplitLine(c.line, fields);
        EXPECT_THAT(LinesOf(fields), ElementsAreArray(c.fields)) << "line " << c.line;
    }
}

TEST(TZytoPrimitiveTableTest, SplitLineAppendsAndKeepsLongFieldsWhole) {
    const std::string plain(300, 'p');
    // Unquoted, the leading space is dropped and 299 characters remain. Inside quotes, as in the
    // header line below, all 300 are kept.
    const std::string spaced = " " + std::string(299, 's');
    TStringList fields;
    fields.Add("kept");
    TZytoPrimitiveTable().SplitLine(plain + "," + spaced, fields);
    EXPECT_THAT(LinesOf(fields), ElementsAre("kept", plain, std::string(299, 's')));

    // The loading path splits the same way.
    auto table = TableOf({"x," + plain + ",'" + spaced + "'"});
    EXPECT_EQ(table->GetColumnNames()[0], plain);
    EXPECT_EQ(table->GetColumnNames()[1], spaced);
}

TEST(TZytoPrimitiveTableTest, ConstructorFromNameLists) {
    TStringList rows;
    TStringList columns;
    Fill(rows, {"r1", "r2"});
    Fill(columns, {"c1", "c2", "c3"});
    EXPECT_EQ(Render(TZytoPrimitiveTable(rows, columns)), "c1,c2,c3 | r1: _ _ _ | r2: _ _ _");

    // Columns come first, so their duplicate is the one reported.
    rows.Add("R1");
    columns.Add("C1");
    EXPECT_THAT([&] { TZytoPrimitiveTable table(rows, columns); },
                ThrowsMessage<Exception>(StrEq("The column named \"C1\" was already existing.")));
}

// Both calls return the index of the new entry, and growth in either direction fills the new
// positions with unavailable cells. Pointers from GetCell must survive it, as callers may hold
// them.
TEST(TZytoPrimitiveTableTest, AddRowAndAddColumn) {
    TZytoPrimitiveTable table;
    EXPECT_EQ(table.AddColumn("a"), 0);
    EXPECT_EQ(table.AddRow("r1"), 0);
    table.SetValue(0, 0, 1.0);
    TZytoCell* first = table.GetCell(0, 0);
    EXPECT_EQ(table.AddColumn("b"), 1);
    EXPECT_EQ(table.AddRow("r2"), 1);
    EXPECT_EQ(table.AddColumn(""), 2);
    EXPECT_EQ(table.AddRow("a"), 2);  // a row may bear a column's name
    EXPECT_EQ(Render(table), "a,b, | r1: 1 _ _ | r2: _ _ _ | a: _ _ _");
    EXPECT_EQ(table.GetCell(0, 0), first) << "growing moved a cell";

    EXPECT_THAT([&] { table.AddRow("R1"); },
                ThrowsMessage<Exception>(StrEq("The row named \"R1\" was already existing.")));
    EXPECT_THAT([&] { table.AddColumn("B"); },
                ThrowsMessage<Exception>(StrEq("The column named \"B\" was already existing.")));
    EXPECT_THAT([&] { table.AddColumn(""); },
                ThrowsMessage<Exception>(StrEq("The column named \"\" was already existing.")));
    // The refused names must have left no trace: no extra row, column or cell.
    EXPECT_EQ(Render(table), "a,b, | r1: 1 _ _ | r2: _ _ _ | a: _ _ _");
}

TEST(TZytoPrimitiveTableTest, CellAccessByIndexAndByName) {
    auto table = TableOf({"x,Alpha,Beta", "Row1", "Row2"});
    table->SetValue(0, 0, 2.5);
    EXPECT_EQ(table->GetValue(0, 0), 2.5);
    EXPECT_EQ(table->GetValue("ROW1", "alpha"), 2.5);

    table->SetUnavailable("row1", "ALPHA");
    EXPECT_FALSE(table->IsAvailable(0, 0));
    EXPECT_THAT([&] { table->GetValue(0, 0); },
                ThrowsMessage<EInvalidArgument>(StrEq("The cell's value is unavailable.")));
    // Making a cell unavailable only hides its value. Setting it available again brings back the
    // 2.5 stored before.
    table->GetCell("Row1", "Alpha")->SetAvailable(true);
    EXPECT_EQ(table->GetValue(0, 0), 2.5);

    table->SetValue("row2", "beta", -1.0);
    EXPECT_TRUE(table->IsAvailable("Row2", "Beta"));
    EXPECT_EQ(table->GetCell(1, 1)->GetValue(), -1.0);
    table->SetUnavailable(1, 1);
    EXPECT_FALSE(table->IsAvailable(1, 1));
}

TEST(TZytoPrimitiveTableTest, BadPositionsRaiseTheRefusedIndexRowFirst) {
    auto table = TableOf({"x,a,b", "r1", "r2"});
    const std::vector<std::function<void(int, int)>> byIndex = {
        [&](int r, int c) { table->GetValue(r, c); },
        [&](int r, int c) { table->IsAvailable(r, c); },
        [&](int r, int c) { table->SetValue(r, c, 1.0); },
        [&](int r, int c) { table->SetUnavailable(r, c); },
        [&](int r, int c) { table->GetCell(r, c); },
        [&](int r, int c) { table->SetCell(r, c, std::make_unique<TZytoCell>()); },
    };
    for (std::size_t op = 0; op < byIndex.size(); ++op) {
        SCOPED_TRACE(op);
        // Both positions are out of range here; index 2 rather than 5 shows that the row is
        // checked before the column.
        EXPECT_THAT([&] { byIndex[op](2, 5); }, ListError(2));
        EXPECT_THAT([&] { byIndex[op](-1, 0); }, ListError(-1));
        EXPECT_THAT([&] { byIndex[op](1, 2); }, ListError(2));
        EXPECT_THAT([&] { byIndex[op](0, -1); }, ListError(-1));
    }
    // A missing name becomes -1, the row's first.
    EXPECT_THAT([&] { table->GetValue("r3", "a"); }, ListError(-1));
    EXPECT_THAT([&] { table->GetValue("r1", "c"); }, ListError(-1));
    EXPECT_THAT([&] { table->SetValue("r3", "c", 1.0); }, ListError(-1));
    EXPECT_THAT([&] { table->GetCell(" r1", "a"); }, ListError(-1));  // names are not trimmed
    // None of the refused writes may have changed a cell.
    EXPECT_EQ(Render(*table), "a,b | r1: _ _ | r2: _ _");
}

TEST(TZytoPrimitiveTableTest, SetCellTakesOwnershipAndFreesTheReplacedCellOnce) {
    // AddressSanitizer reports a cell freed twice or never.
    auto table = TableOf({"x,a,b", "r1,1,2", "r2,3,4"});

    auto mine = std::make_unique<TZytoCell>(7.0);
    TZytoCell* placed = mine.get();
    table->SetCell(0, 1, std::move(mine));
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(table->GetCell(0, 1), placed);
    EXPECT_EQ(table->GetValue("r1", "b"), 7.0);

    // Replacing an adopted cell frees it; replacing by name works the same.
    table->SetCell("R1", "B", std::make_unique<TZytoCell>(8.0));
    EXPECT_EQ(table->GetValue(0, 1), 8.0);

    // The very cell standing there: nothing changes and nothing is freed.
    TZytoCell* standing = table->GetCell(1, 0);
    // For a moment the table and this pointer both own the cell. SetCell has to notice that and
    // release the pointer without deleting, or the cell would be freed while still in the table.
    std::unique_ptr<TZytoCell> same(standing);
    table->SetCell(1, 0, std::move(same));
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(table->GetCell(1, 0), standing);
    EXPECT_EQ(standing->GetValue(), 3.0);

    // An invalid position leaves the cell with the caller.
    auto kept = std::make_unique<TZytoCell>(9.0);
    // std::move alone moves nothing. The caller keeps the cell only because SetCell leaves the
    // pointer untouched until the position is accepted; a parameter taken by value would have
    // emptied it at the call.
    EXPECT_THROW(table->SetCell("r3", "a", std::move(kept)), EListError);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetValue(), 9.0);
    EXPECT_EQ(Render(*table), "a,b | r1: 1 8 | r2: 3 4");

    EXPECT_EQ(Render(*table), "a,b | r1: 1 8 | r2: 3 4");
}

using table_testing::TCountedCell;

TEST(TZytoPrimitiveTableTest, AdoptedCellsAreFreedOnceWhenTheyLeaveTheTable) {
    // The counters are declared outside the inner block because the cells update them when
    // destroyed, the last of them as the table goes out of scope.
    int replaced = 0, inRow = 0, inColumn = 0, atEnd = 0;
    {
        auto table = TableOf({"x,a,b", "r1", "r2"});
        table->SetCell(0, 0, std::make_unique<TCountedCell>(1.0, replaced));
        table->SetCell(0, 0, std::make_unique<TCountedCell>(2.0, atEnd));
        table->SetCell(1, 0, std::make_unique<TCountedCell>(3.0, inRow));
        table->SetCell(0, 1, std::make_unique<TCountedCell>(4.0, inColumn));
        EXPECT_EQ(replaced, 1);

        table->DeleteRow("r2");
        EXPECT_EQ(inRow, 1);
        table->DeleteColumn(1);
        EXPECT_EQ(inColumn, 1);
        EXPECT_EQ(atEnd, 0);
        EXPECT_EQ(table->GetValue(0, 0), 2.0);
    }
    EXPECT_EQ(atEnd, 1);
    // One for each of the three cells: none was freed a second time when the table was destroyed.
    EXPECT_EQ(replaced + inRow + inColumn, 3);

    // The batched deletion frees them at once too.
    int batched = 0;
    auto table = TableOf({"x,a,b", "a", "b"});
    table->SetCell(0, 1, std::make_unique<TCountedCell>(1.0, batched));
    table->SetCell(1, 0, std::make_unique<TCountedCell>(1.0, batched));
    TStringList names;
    names.Add("b");
    // The name b matches both a row and a column. One counted cell stands in column b and the
    // other in row b, so a single call must free both.
    table->DeleteRowsAndColumns(names);
    EXPECT_EQ(batched, 2);
}

}  // namespace
}  // namespace orbitrelle
