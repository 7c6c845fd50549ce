/*
 * Holds ReadTopKList to three users, numbered 0 to 2. The text form is checked for the rows it
 * returns, printed as one string so that a single comparison covers numbers, values and order, and
 * for the message, file and line of its errors. The column form is then checked against the text
 * form: a case is written out both ways, and the two outcomes must be equal strings, be they rows
 * or an error.
 */
#include "lists/ReadTopKList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace orbitrelle {
namespace {

// The similarity is read with the locale's decimal separator, so under a locale with a decimal
// comma "0.5" would be no number. Set while the globals are initialised, ahead of the test bodies;
// the 1 overwrites a value inherited from the environment.
const bool kPointSeparator = setenv("LC_ALL", "C", 1) == 0;

// The numbers the expected rows use: U1 is 0, U2 is 1 and "U,3" is 2. The comma in the last id
// makes it readable from a list only when quoted.
TIdList Users() {
    TIdList users;
    for (const char* id : {"U1", "U2", "U,3"}) users.Add(id);
    return users;
}

// A row becomes "From>To=Value " with six decimals and a trailing space, so a list without rows
// gives the empty string.
std::string Read(const std::string& text) {
    const TIdList users = Users();
    std::string rows;
    for (const TListedSimilarity& s : ReadTopKList(text, users, "user", "users.csv"))
        rows += std::to_string(s.From) + ">" + std::to_string(s.To) + "=" +
                std::to_string(s.Value) + " ";
    return rows;
}

TEST(ReadTopKListTest, ReadsRowsAfterTheHeader) {
    ASSERT_TRUE(kPointSeparator);
    // Mixes CRLF, LF, a blank line, a quoted id and an exponent: -1e-1 comes back as -0.100000.
    EXPECT_EQ(Read("a,b,similarity\r\nU1,U2,0.5\n\nU2,\"U,3\",-1e-1\n"),
              "0>1=0.500000 1>2=-0.100000 ");
    // A header alone is a valid list of no rows, unlike the empty text, which is refused below.
    EXPECT_EQ(Read("user,neighbour,similarity\n"), "");
    EXPECT_EQ(Read("\xEF\xBB\xBF\"a\",b,similarity\nU1,U2,0.5\n"), "0>1=0.500000 ");
}

TEST(ReadTopKListTest, RefusesWhatIsNoList) {
    // The text is a std::string because one case holds a NUL, which would end a C string. Its
    // length is given as 27: 6 bytes of header, 10 of the first row, 11 of the second. The literal
    // is split after \0 since "\05" would be a single octal escape.
    static const struct {
        std::string text;
        // Counted from 1, blank lines included; 0 where the error is about the file as a whole.
        int line;
        const char* error;
    } cases[] = {
        {"", 0,
         "The file is empty, but a similarity list starts with a header of three fields: a, b "
         "and similarity."},
        {"\xEF\xBB\xBF", 0,
         "The file is empty, but a similarity list starts with a header of three fields: a, b "
         "and similarity."},
        {"users' similarities by cosine, from ratings.csv\n(no similarity defined: 0)\n"
         "user,U1,U2\nU1,1,0.5\nU2,0.5,1\nend\n\n",
         1,
         "The first line has 2 fields, but a similarity list starts with a header of three: a, "
         "b and similarity (a similarity matrix is read without --lists)."},
        {std::string("a,b,s\nU1,U2,0.5\nU2,U1,0.\0"
                     "5\n",
                     27),
         3, "The line holds a NUL byte."},
        {"a,b,s\nU1,U2,0.5\nU2,U1\n", 3,
         "The line has 2 fields, but a similarity list names a, b and their similarity on "
         "every line."},
        {"a,b,s\nU1,U2,0.5,x\n", 2,
         "The line has 4 fields, but a similarity list names a, b and their similarity on "
         "every line."},
        {"a,b,s\nU1,,0.5\n", 2, "Field 2 (the other user) is empty."},
        {"a,b,s\nU1,\"U,3,0.5\n", 2, "Field 2 opens a quote that the line does not close."},
        {"a,b,s\nU1,U4,0.5\n", 2,
         "Field 2 (the other user) \"U4\" is not among the users of the ratings."},
        {"a,b,s\nU1,u2,0.5\n", 2,
         "Field 2 (the other user) \"u2\" is not among the users of the ratings."},
        {"a,b,s\nU1,U2,high\n", 2, "Field 3 (the similarity) \"high\" is not a number."},
        {"a,b,s\nU1,U2,nan\n", 2, "Field 3 (the similarity) \"nan\" is not a number."},
        {"a,b,s\nU1,U1,1\n", 2, "The line pairs the user \"U1\" with itself."},
        // Its first pair taken for a header would be lost.
        {"U1,U2,0.5\nU2,U1,0.5\n", 1,
         "The first line holds a similarity (\"0.5\"), but a similarity list starts with a "
         "header of three fields: a, b and similarity."},
        // The items' list where the users' goes: numeric ids would match either kind.
        {"item,neighbour,similarity:cosine\nU1,U2,0.5\n", 1,
         "The header names the items' list (its first field is \"item\"), but the file stands "
         "where the users' list goes: the users' list comes first, then the items'."},
        {"a,b,s\nU1,U2,0.5\nU2,U1,0.5\nU1,\"U,3\",0.1\nU2,U1,0.4\nU1,U2,0.5\n", 5,
         "The pair of the user \"U2\" and the user \"U1\" stands on line 3 already."},
    };
    for (const auto& c : cases) {
        const TIdList users = Users();
        try {
            ReadTopKList(c.text, users, "user", "users.csv");
            // Reached only when the read returns without an error, so an accepted bad list fails
            // the test under the message it should have raised.
            ADD_FAILURE() << c.error;
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), std::string(c.error));
            EXPECT_EQ(error.Context().File, "users.csv");
            EXPECT_EQ(error.Context().Line, c.line) << c.error;
        }
    }
}

// Rows given as columns read as the text of their CSV is: the same rows, or the same error.
TEST(ReadTopKListTest, ColumnsGiveWhatTheirListGives) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    struct TRow {
        const char* From;  // nullptr: missing
        const char* To;
        double Value;
    };
    // Some rows err twice, such as a missing To with a NaN value or the unknown U4 with an
    // infinity; both forms must then settle on the same error.
    static const struct {
        const char* Header;
        std::vector<TRow> Rows;
    } cases[] = {
        {"user,neighbour,similarity", {{"U1", "U2", 0.5}, {"U,3", "U1", -0.25}}},
        {"user,neighbour,similarity", {}},
        {"item,neighbour,similarity", {{"U1", "U2", 0.5}}},
        {"a,b,s", {{"U1", "U2", 0.5}, {nullptr, "U1", 0.5}}},
        {"a,b,s", {{"U1", nullptr, kNan}}},
        {"a,b,s", {{"U1", "U2", kNan}}},
        {"a,b,s", {{"U1", "U4", 0.5}}},
        {"a,b,s", {{"U4", "U1", std::numeric_limits<double>::infinity()}}},
        {"a,b,s", {{"U1", "U2", -std::numeric_limits<double>::infinity()}}},
        {"a,b,s", {{"U2", "U2", 1}}},
        {"a,b,s", {{"U1", "U2", 0.5}, {"U2", "U1", 0.5}, {"U1", "U2", 0.5}}},
    };
    ASSERT_TRUE(kPointSeparator);
    for (const auto& c : cases) {
        std::vector<std::string> from, to;
        std::vector<int> fromOf, toOf;
        std::vector<double> values;
        std::string text = std::string(c.Header) + "\n";
        // A missing id becomes an empty field. Quotes inside an id are not doubled, which suffices
        // as the ids above hold none.
        const auto field = [](const char* id) {
            const std::string plain = id == nullptr ? "" : id;
            return plain.find(',') == std::string::npos ? plain : "\"" + plain + "\"";
        };
        for (const TRow& row : c.Rows) {
            // Equal ids under codes of their own: the list, not the host, finds the nodes.
            fromOf.push_back(row.From == nullptr ? -1 : static_cast<int>(from.size()));
            toOf.push_back(row.To == nullptr ? -1 : static_cast<int>(to.size()));
            // The ids go in after their codes were taken from the sizes. For the rows (U1, U2) and
            // (missing, U1), fromOf is 0, -1 with From holding U1, and toOf is 0, 1 with To
            // holding U2, U1.
            if (row.From != nullptr) from.emplace_back(row.From);
            if (row.To != nullptr) to.emplace_back(row.To);
            values.push_back(row.Value);
            // NaN is tested first: it is not infinite either, so it would otherwise be written as
            // text instead of an empty field. Six decimals hold 0.5, -0.25 and 1 exactly, so both
            // forms see the same value.
            const std::string value = std::isnan(row.Value)    ? ""
                                      : !std::isinf(row.Value) ? std::to_string(row.Value)
                                      : row.Value > 0          ? "inf"
                                                               : "-inf";
            text += field(row.From) + "," + field(row.To) + "," + value + "\n";
        }
        SCOPED_TRACE(text);
        const TIdList users = Users();
        // The columns are spans over the vectors, so they are made once the vectors have stopped
        // growing; a later push_back could leave them dangling.
        const TListColumns columns{from, to, fromOf, toOf, values};
        std::string fromText, fromColumns;
        // Turns a read into its rows or into "file:line: message", so that a read that throws and
        // one that returns also compare unequal. The read is called inside the try for that
        // reason.
        const auto outcome = [&](const auto& read) {
            try {
                std::string rows;
                for (const TListedSimilarity& s : read())
                    rows += std::to_string(s.From) + ">" + std::to_string(s.To) + "=" +
                            std::to_string(s.Value) + " ";
                return rows;
            } catch (const Exception& error) {
                return error.Context().File + ":" + std::to_string(error.Context().Line) + ": " +
                       error.what();
            }
        };
        EXPECT_EQ(
            outcome([&] { return ReadTopKList(text, users, "user", "users.csv"); }),
            outcome([&] { return ReadTopKList(c.Header, columns, users, "user", "users.csv"); }));
    }
}

}  // namespace
}  // namespace orbitrelle
