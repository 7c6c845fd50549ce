#include "sims/TRatings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {
namespace {

// What a reader made of the text: its error (message and line), or its names and values.
std::string Outcome(const TStringList& lines, bool sparse) {
    try {
        std::string text;
        if (sparse) {
            const TRatings ratings(lines);
            for (int k = 0; k < ratings.Items().Count(); ++k)
                text += std::string(ratings.Items()[k]) + ",";
            for (int u = 0; u < ratings.Users().Count(); ++u) {
                text += "\n" + std::string(ratings.Users()[u]) + ":";
                for (TSparseMatrix::InnerIterator it(ratings.ByUser(), u); it; ++it)
                    text += " " + std::to_string(it.index()) + "=" + std::to_string(it.value());
            }
        } else {
            const TZytoPrimitiveTable table(lines);
            for (int k = 0; k < table.GetColumnCount(); ++k)
                text += std::string(table.GetColumnNames()[k]) + ",";
            for (int u = 0; u < table.GetRowCount(); ++u) {
                text += "\n" + std::string(table.GetRowNames()[u]) + ":";
                for (int k = 0; k < table.GetColumnCount(); ++k)
                    if (table.IsAvailable(u, k))
                        text +=
                            " " + std::to_string(k) + "=" + std::to_string(table.GetValue(u, k));
            }
        }
        return text;
    } catch (const Exception& e) {
        return "line " + std::to_string(e.Context().Line) + ": " + e.what();
    }
}

// The ratings are the table's available cells, and a text the table refuses is refused with
// the same error at the same line: hand-picked texts, then random ones made of the pieces that
// matter (quotes, blanks, separators, repeated names, fields beyond the header).
TEST(TRatingsTest, ReadsWhatTheTableReads) {
    static const char* const texts[] = {
        "",
        "user,I1,I2\nU1,1,2\nU2,,3\n",
        "user,I1,I2\nU1,1,2,\nU2,,3,,,\n",
        "user,I1,I2\nU1,1,2,5\n",
        "user\nU1,5\n",
        "user,I1,i1\nU1,1\n",
        "user,I1\nU1,1\nu1,2\nU1,3,4\n",
        "user,I1\nU1,1,4\nU1,2\n",
        "user,'a,b',\" c \"\n\"U 1\", 1 . 5 ,\"1 .5\"\n\n\n",
        "user,I1,I2,I3\nU1,x,nan,1e400\nU2,-3e2,.,5e\n",
    };
    for (const char* text : texts) {
        TStringList lines;
        lines.SetText(text);
        EXPECT_EQ(Outcome(lines, false), Outcome(lines, true)) << text;
    }
    std::mt19937 random(5);
    static const char* const pieces[] = {",",  ",", ",", "1", "2.5", "-3", " ",  "'",
                                         "\"", "x", "U", "u", "I",   "\n", "\n", "e"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text = round % 2 ? "user,I1,I2,I3\n" : "";
        for (int k = 0; k < 30; ++k) text += pieces[pick(random)];
        TStringList lines;
        lines.SetText(text);
        EXPECT_EQ(Outcome(lines, false), Outcome(lines, true)) << text;
    }
}

// Ratings given as a list, in any order: each user's ratings by item, a NaN value no rating, and
// the repeated pair whose second place comes first refused, naming both places.
TEST(TRatingsTest, FromAListOrdersRatingsAndRefusesARepeatedPair) {
    const std::vector<std::string> users = {"U1", "U2"};
    const std::vector<std::string> items = {"I1", "I2", "I3"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<int> User, Item;
        std::vector<double> Value;
        std::string Expected;
    } cases[] = {
        {{1, 0, 0, 1}, {2, 2, 0, 0}, {4, 3, 1, nan}, "U1: 0=1 2=3\nU2: 2=4"},
        {{0, 1, 0}, {1, 1, 1}, {1, 2, 3}, "user \"U1\" rates item \"I2\" twice: ratings 1 and 3"},
        {{1, 0, 1, 0, 1},
         {0, 2, 0, 2, 0},
         {1, 2, 3, 4, 5},
         "user \"U2\" rates item \"I1\" twice: ratings 1 and 3"},
        {{0, 0}, {1, 1}, {nan, 2}, "U1: 1=2\nU2:"},
    };
    // Users side by side, so that the threads meet each other's repeats.
    const TForcedRanges forced(2);
    for (const auto& c : cases) {
        std::string outcome;
        try {
            const TRatings ratings(users, items, c.User, c.Item, c.Value);
            for (int u = 0; u < ratings.Users().Count(); ++u) {
                outcome += (u > 0 ? "\n" : "") + std::string(ratings.Users()[u]) + ":";
                for (TSparseMatrix::InnerIterator it(ratings.ByUser(), u); it; ++it)
                    outcome += " " + std::to_string(it.index()) + "=" +
                               std::to_string(static_cast<int>(it.value()));
            }
            EXPECT_EQ(ratings.ByItem().nonZeros(), ratings.ByUser().nonZeros());
        } catch (const Exception& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.Expected);
    }
    const std::vector<std::string> twice = {"a", "A"};
    try {
        const TRatings ratings(twice, items, {}, {}, {});
        ADD_FAILURE() << "a name given twice was taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The user named \"A\" was already existing.");
    }
}

}  // namespace
}  // namespace orbitrelle
