/*
 * Runs the check on small tables built from text lines, first on ones it must accept and then on
 * ones it must reject with an exact message.
 */
#include "similarity/CheckSimilarityTable.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "similarity/TestTables.h"

namespace orbitrelle {
namespace {

TEST(CheckSimilarityTableTest, AcceptsSquareTablesWithMatchingNames) {
    EXPECT_NO_THROW(CheckSimilarityTable(*TableOf({})));
    EXPECT_NO_THROW(CheckSimilarityTable(*TableOf({",a,B", "A,1,", "b,,1"})));  // case ignored
}

TEST(CheckSimilarityTableTest, NamesTheFault) {
    // The first four cases fail on shape, with a count of 1 on either side to pin the singular
    // wording; the others are square and fail on names. In the fifth, the empty line still makes a
    // row, whose name is empty. In the sixth, positions 2 and 3 both differ, and only 2 is
    // reported.
    static const struct {
        std::vector<std::string_view> lines;
        const char* message;
    } cases[] = {
        {{",A,B,C", "A,1,0,0", "B,0,1,0"},
         "The similarity matrix is not square: it has 2 rows and 3 columns."},
        {{",A,B", "A,1,0", "B,0,1", "C,0,0"},
         "The similarity matrix is not square: it has 3 rows and 2 columns."},
        {{",A,B", "A,1,0"}, "The similarity matrix is not square: it has 1 row and 2 columns."},
        {{",A", "A,1", "B,0"}, "The similarity matrix is not square: it has 2 rows and 1 column."},
        {{",A", ""},
         "The similarity matrix's column 1 is named \"A\", but its row 1 is named "
         "\"\"; the columns must bear the row names in the same order."},
        {{",A,C,B", "A,1,0,0", "B,0,1,0", "C,0,0,1"},
         "The similarity matrix's column 2 is named \"C\", but its row 2 is named \"B\"; the "
         "columns must bear the row names in the same order."},
        {{",A,\xc3\xa4", "A,1,0", "\xc3\x84,0,1"},  // only ASCII letters fold
         "The similarity matrix's column 2 is named \"\xc3\xa4\", but its row 2 is named "
         "\"\xc3\x84\"; the columns must bear the row names in the same order."},
    };
    for (const auto& c : cases) {
        auto table = TableOf(c.lines);
        auto error = Catch<Exception>([&] { CheckSimilarityTable(*table); });
        // Ends the test when nothing was thrown, since the next line dereferences error.
        ASSERT_TRUE(error) << c.message;
        EXPECT_STREQ(error->what(), c.message);
    }
}

}  // namespace
}  // namespace orbitrelle
