/*
 * Loads small similarity files from disk and compares the resulting table, or the exception and
 * its context, with what is expected. Each test writes its text through the fixture and hands the
 * returned path to the loader. Between them the tests follow the loader's steps: dropping the
 * outer lines, building the table, checking shape and names, applying the limit. Those aimed at
 * the earlier steps mostly pass a limit of 0, which leaves the cells as read.
 */
#include "similarity/LoadSimilarityTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "similarity/TestTables.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

class LoadSimilarityTableTest : public ::testing::Test {
  protected:
    // The path of a new file in the test's own folder holding text.
    std::string Write(std::string_view text) {
        const std::string path = (FDir / "sims.csv").string();
        // Binary mode keeps \r and \n as given, which the line-end cases need. The temporary
        // stream closes at the end of this statement, so the text is written out before the path
        // is used. A second call in the same test replaces the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Must stay declared before FDir, which is initialised from it: members are built in
    // declaration order.
    testing_support::TTempDir FFolder{"orbitrelle-similarity"};
    std::filesystem::path FDir = FFolder.Path();
};

const char* const kFourUsers =
    "users\n"
    "similarities\n"
    ",A,B,C,D\n"
    "A,1.0,0.9,0.6,0.1\n"
    "B,0.9,1.0,0.4,0.8\n"
    "C,0.6,0.4,1.0,0.5\n"
    "D,0.1,0.8,0.5,1.0\n"
    "\n"
    "end\n";

TEST_F(LoadSimilarityTableTest, DropsTwoLinesAtEachEndWhateverTheyHold) {
    // The last file's outer lines look like matrix lines and are dropped all the same. A line end
    // after the last line adds no line: the first file has 7, and losing 2 at each end leaves the
    // header and two rows.
    static const char* const files[] = {
        "\n\n,A,B\nA,1,0.5\nB,0.5,1\n\n\n",
        "x,y,z\r\nsimilarities\r\n,A,B\r\nA,1,0.5\r\nB,0.5,1\r\nend\r\n,,,\r\n",
        "1\r2\r,A,B\rA,1,0.5\rB,0.5,1\r3\r4",
        ",A,B\nA,1,0.5\n,A,B\nA,1,0.5\nB,0.5,1\nB,0.5,1\nC,1,1\n",
    };
    for (const char* text : files) {
        auto table = LoadSimilarityTable(Write(text), 0);
        EXPECT_EQ(Render(table->GetRowNames()), "A B") << text;
        EXPECT_EQ(RenderCells(*table), "1 0.5 | 0.5 1") << text;
    }
}

TEST_F(LoadSimilarityTableTest, FourLinesGiveAnEmptyTable) {
    for (int limit : {0, 1}) {
        // All four lines are dropped, so ",b,c" is not taken for a header.
        auto table = LoadSimilarityTable(Write("a\n,b,c\nd\ne\n"), limit);
        EXPECT_EQ(table->GetRowCount(), 0);
        EXPECT_EQ(table->GetColumnCount(), 0);
    }
}

TEST_F(LoadSimilarityTableTest, AppliesTheLimit) {
    auto table = LoadSimilarityTable(Write(kFourUsers), 1);
    // Rows are limited in turn, each keeping its two largest cells, itself included. A keeps B and
    // demotes C and D; B keeps A and does the same. By then C's 0.6 and 0.4 are already -1, so its
    // 0.5 with D survives.
    EXPECT_EQ(RenderCells(*table), "1 0.9 -1 -1 | 0.9 1 -1 -1 | -1 -1 1 0.5 | -1 -1 0.5 1");
}

TEST_F(LoadSimilarityTableTest, MissingFile) {
    const std::string path = (FDir / "absent.csv").string();
    auto error = Catch<EFOpenError>([&] { LoadSimilarityTable(path, 0); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Context().File, path);
}

TEST_F(LoadSimilarityTableTest, FewerThanFourLines) {
    // With 0 or 1 lines, a deletion at the front fails, at index 0. With 2 or 3, the front
    // deletions succeed and one at the back runs out of lines, at index 0 - 1 = -1.
    static const struct {
        const char* text;
        const char* lines;
        int index;
    } cases[] = {
        {"", "0 lines", 0},
        {"a\n", "1 line", 0},
        {"a\nb", "2 lines", -1},
        {"\n\n\n", "3 lines", -1},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.text);
        auto error = Catch<EStringListError>([&] { LoadSimilarityTable(path, 0); });
        ASSERT_TRUE(error) << c.lines;
        EXPECT_EQ(error->what(), std::string("The file has ") + c.lines +
                                     ", but a similarity file needs at least four: two before "
                                     "the matrix and two after it.");
        EXPECT_EQ(error->Index(), c.index);
        EXPECT_EQ(error->Context().File, path);
    }
}

TEST_F(LoadSimilarityTableTest, ConstructionErrorsCarryTheFileAndItsLineNumber) {
    static const struct {
        const char* text;
        int line;
    } cases[] = {
        {"x\ny\n,A,B\nA,1,0\na,0,1\nz\nw\n", 5},    // the second row named a
        {"x\ny\n,A,B\nA,1,0,7\nB,0,1\nz\nw\n", 4},  // a value beyond the last column
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.text);
        auto error = Catch<Exception>([&] { LoadSimilarityTable(path, 0); });
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->Context().File, path);
        EXPECT_EQ(error->Context().Line, c.line) << c.text;
    }
    auto duplicate = Catch<Exception>(
        [&] { LoadSimilarityTable(Write("x\ny\n,A,B\nA,1,0\na,0,1\nz\nw\n"), 0); });
    ASSERT_TRUE(duplicate);
    EXPECT_STREQ(duplicate->what(), "The row named \"a\" was already existing.");
}

TEST_F(LoadSimilarityTableTest, MatrixShapeIsChecked) {
    static const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x\ny\n,A,B\nA,1,0\nz\nw\n",
         "The similarity matrix is not square: it has 1 row and 2 columns."},
        {"x\ny\n,A,B\nB,1,0\nA,0,1\nz\nw\n",
         "The similarity matrix's column 1 is named \"A\", but its row 1 is named \"B\"; the "
         "columns must bear the row names in the same order."},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.text);
        // Checked without the limit too: a mismatch gives a graph of the wrong nodes.
        auto error = Catch<Exception>([&] { LoadSimilarityTable(path, 0); });
        ASSERT_TRUE(error) << c.text;
        EXPECT_STREQ(error->what(), c.message);
        EXPECT_EQ(error->Context().File, path);
    }
}

TEST_F(LoadSimilarityTableTest, EmptyCellUnderTheLimit) {
    const std::string path = Write("x\ny\n,A,B,C\nA,1,0.5,0.2\nB,0.5,1,\nC,0.2,0.1,1\nz\nw\n");
    auto error = Catch<EInvalidArgument>([&] { LoadSimilarityTable(path, 1); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "The cell's value is unavailable.");
    EXPECT_EQ(error->Context().File, path);
    EXPECT_EQ(error->Context().Row, "B");
    EXPECT_EQ(error->Context().Column, "C");

    // Without the limit no cell has to be ranked, so the same file loads and the blank stays,
    // rendered as _.
    auto table = LoadSimilarityTable(path, 0);
    EXPECT_EQ(RenderCells(*table), "1 0.5 0.2 | 0.5 1 _ | 0.2 0.1 1");
}

}  // namespace
}  // namespace orbitrelle
