#include "lists/TRatingList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "testing/CollidingIds.h"
#include "testing/TextOf.h"

namespace orbitrelle {
namespace {

using testing_support::Catch;

const bool kPointSeparator = setenv("LC_ALL", "C", 1) == 0;

// "user:item=value" for every rating, users in their order and each user's by item number.
std::string Summary(const TRatingList& list) {
    std::string text;
    for (int u = 0; u < list.Users().Count(); ++u) {
        const auto items = list.ByUser().IndicesOf(u);
        const auto values = list.ByUser().ValuesOf(u);
        for (std::size_t k = 0; k < items.size(); ++k) {
            text += std::string(list.Users()[u]) + ":" + std::string(list.Items()[items[k]]) + "=" +
                    std::to_string(values[k]).substr(0, 3) + " ";
        }
    }
    return text;
}

// Each form the MovieLens sets come in, and the ways of writing them a list may take.
TEST(TRatingListTest, ReadsEveryForm) {
    static const struct {
        const char* Name;
        std::string Text;
        TListSeparator Separator;
        bool Header;
    } cases[] = {
        {"CommaHeaderTimestamps",
         "userId,movieId,rating,timestamp\n1,31,2.5,1260759144\n1,29,3.0,1\n2,31,4.5,2\n",
         TListSeparator::Comma, true},
        {"DoubleColon", "1::31::2.5::978300760\r\n1::29::3::1\r\n2::31::4.5::2\r\n",
         TListSeparator::DoubleColon, false},
        {"Tab", "1\t31\t2.5\t881250949\n1\t29\t3\t1\n2\t31\t4.5\t2", TListSeparator::Tab, false},
        {"NoExtraColumnsLoneCrsBlankLines", "\n1,31,2.5\r1,29,3\r\r2,31,4.5\r",
         TListSeparator::Comma, false},
        {"QuotedFields", "u,i,v\n\"1\",31,\"2.5\"\n1,\"29\",3\n\"2\",\"31\",4.5\n",
         TListSeparator::Comma, true},
        // As copies of the sets often have them: further fields, if empty.
        {"TrailingEmptyFields",
         "userId,movieId,rating,timestamp,,,,\n1,31,2.5,1260759144,,,,\n1,29,3.0,1,,,,\n"
         "2,31,4.5,2,,,,\n",
         TListSeparator::Comma, true},
        // A byte order mark is no part of the first user's id, nor does it hide the header.
        {"ByteOrderMark",
         "\xEF\xBB\xBF"
         "1\t31\t2.5\t1\n1\t29\t3\t1\n2\t31\t4.5\t2\n",
         TListSeparator::Tab, false},
        {"ByteOrderMarkHeader",
         "\xEF\xBB\xBF"
         "userId,movieId,rating\n1,31,2.5\n1,29,3\n2,31,4.5\n",
         TListSeparator::Comma, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRatingList list(c.Text, "r.csv");
        EXPECT_EQ(c.Separator, list.Separator());
        EXPECT_EQ(c.Header, list.HasHeader());
        EXPECT_EQ("1:31=2.5 1:29=3.0 2:31=4.5 ", Summary(list));
        ASSERT_EQ(2, list.Items().Count());
        EXPECT_EQ(0, list.Items().Find("31"));
        EXPECT_EQ(-1, list.Items().Find("3"));
    }
}

// Ids crafted to collide under the standard string hash cost what random ones do, in the
// chunks' tables and in the list's.
TEST(TRatingListTest, IdsCraftedToCollideTakeNoLongerThanRandomOnes) {
    const double ratio = testing_support::CollidingOverRandom(100000, [](const auto& ids) {
        std::string text = "user,item,rating\n";
        for (std::size_t k = 0; k < ids.size(); ++k) text += ids[k] + "," + ids[k / 2] + ",1\n";
        const TRatingList list(text, "r.csv");
        ASSERT_EQ(list.Users().Count(), static_cast<int>(ids.size()));
    });
    EXPECT_LT(ratio, 2.0);
}

// Users and items by first appearance, each user's ratings by item number whatever the line
// order, ids as written (letter case and spaces count), and the item rows the transpose.
TEST(TRatingListTest, NumbersByFirstAppearanceAndSortsByItem) {
    const TRatingList list("b,y,1\na,x,2\nb,x,3\nA,y,4\n b,y,5\n", "r.csv");
    EXPECT_EQ("b:y=1.0 b:x=3.0 a:x=2.0 A:y=4.0  b:y=5.0 ", Summary(list));
    EXPECT_EQ(4, list.Users().Count());
    ASSERT_EQ(2, list.ByItem().Rows());
    EXPECT_EQ((std::vector<int>{0, 2, 3}), std::vector<int>(list.ByItem().IndicesOf(0).begin(),
                                                            list.ByItem().IndicesOf(0).end()));
    EXPECT_EQ((std::vector<double>{1, 4, 5}), std::vector<double>(list.ByItem().ValuesOf(0).begin(),
                                                                  list.ByItem().ValuesOf(0).end()));
}

// Ids that read as whole numbers are still the text as written: a leading zero, a sign, a
// fraction, ten digits or one past the numbers that a chunk looks up by value make other ids
// (a quoted id is its text without the quotes); the items' numbers and each user's order alike.
TEST(TRatingListTest, NumberLikeIdsAreTheirText) {
    const TRatingList list(
        "7,1,1\n07,1,2\n007,2,3\n7,01,4\n+7,1,5\n7.0,1,6\n999999999,1,7\n9999999999,1,8\n"
        "\"7\",2,9\n0,0,1\n00,0,2\n65536,65535,3\n65535,65536,4\n",
        "r.csv");
    EXPECT_EQ(
        "7:1=1.0 7:2=9.0 7:01=4.0 07:1=2.0 007:2=3.0 +7:1=5.0 7.0:1=6.0 999999999:1=7.0 "
        "9999999999:1=8.0 0:0=1.0 00:0=2.0 65536:65535=3.0 65535:65536=4.0 ",
        Summary(list));
    EXPECT_EQ(11, list.Users().Count());
    EXPECT_EQ(6, list.Items().Count());
}

// Read in chunks side by side, a list of some megabytes gives what one pass over it gives:
// users by first appearance, each user's items (one a line here) in line order, and line
// numbers that count the blank lines of the chunks before.
TEST(TRatingListTest, ChunksGiveWhatOnePassGives) {
    std::mt19937 random(5);
    std::string text = "user,item,rating\n";
    std::vector<std::string> expected;  // by user number
    std::map<unsigned, std::size_t> numbers;
    for (int line = 0; line < 300000; ++line) {
        const unsigned user = random() % 5000;
        const unsigned value = 1 + random() % 5;
        const std::string id = "u" + std::to_string(user);
        text += id + "," + std::to_string(line) + "," + std::to_string(value) + "\n";
        if (line % 70000 == 1) text += line % 140000 == 1 ? "\n" : "\r\n\n";
        const auto [at, added] = numbers.emplace(user, expected.size());
        if (added) expected.emplace_back();
        expected[at->second] +=
            id + ":" + std::to_string(line) + "=" + std::to_string(value) + ".0 ";
    }
    const TRatingList list(text, "r.csv");
    std::string all;
    for (const std::string& ratings : expected) all += ratings;
    EXPECT_EQ(all, Summary(list));
    // Late in the text, in another chunk than line 2, a repeat of line 2 and a bad value: the
    // error of the earlier of the two.
    const std::string line2 = text.substr(text.find('\n') + 1, text.find('\n', 17) - 16);
    const auto repeat =
        Catch<Exception>([&] { TRatingList(text + line2 + "u1,x,bad\n", "r.csv"); });
    ASSERT_TRUE(repeat);
    const auto lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    EXPECT_EQ(300002 + 7, lastLine);
    EXPECT_EQ(lastLine, repeat->Context().Line);
    EXPECT_NE(std::string::npos, std::string(repeat->what()).find("stands on line 2 already."));
    const auto bad = Catch<Exception>([&] { TRatingList(text + "u1,x,bad\n" + line2, "r.csv"); });
    ASSERT_TRUE(bad);
    EXPECT_STREQ("Field 3 (the value) \"bad\" is not a number.", bad->what());
    EXPECT_EQ(lastLine, bad->Context().Line);
}

TEST(TRatingListTest, RefusesWhatIsNoRatingList) {
    using std::string_view_literals::operator""sv;
    static const struct {
        const char* Name;
        std::string Text;
        int Line;
        const char* Message;
    } cases[] = {
        {"Empty", "", 0, "The file holds no rating."},
        {"BlankLines", "\n\r\n", 0, "The file holds no rating."},
        // A header alone, or what looks like one, is told apart from an empty file.
        {"HeaderAlone", "\n\nuserId,movieId,rating,timestamp\n", 3,
         "The file holds a header and no rating (its fields are names, not values)."},
        {"NamesAlone", "u1,i1,x\n", 1,
         "The file holds a header and no rating (its fields are names, not values)."},
        // Line 1 is data unless each of its three fields is a name: its value errs as on line 2.
        {"NotAvailableOnLine1", "u1,i1,N/A\nu1,i2,4\n", 1,
         "Field 3 (the value) \"N/A\" is not a number."},
        {"NanOnLine1", "u1,i1,nan\nu1,i2,4\n", 1, "Field 3 (the value) \"nan\" is not a number."},
        {"QuotedCommaOnLine1", "u1,i1,\"3,5\"\nu1,i2,4\n", 1,
         "Field 3 (the value) \"3,5\" is not a number."},
        {"NumberIdsOnLine1", "1,31,rating\n1,29,3\n", 1,
         "Field 3 (the value) \"rating\" is not a number."},
        {"UnclosedValue", "u,i,v\nu1,i1,\"3\n", 2,
         "Field 3 opens a quote that the line does not close."},
        {"UnclosedUser", "\"u1,i1,3\n", 1, "Field 1 opens a quote that the line does not close."},
        {"Nul", std::string("u,i,v\n1,2,3\n1,3\0,4\n"sv), 3, "The line holds a NUL byte."},
        {"TwoFields", "u,i,v\n1,2\n", 2,
         "The line has 2 fields, but a rating needs three: user, item and value."},
        {"OneField", "1\n", 1,
         "The line has 1 field, but a rating needs three: user, item and value."},
        {"EmptyUser", "u,i,v\n1,2,3\n,2,3\n", 3,
         "Field 1 (the user) is empty: a rating list names a user, an item and a value on every "
         "line."},
        {"NotANumber", "u,i,v\n1,2,x\n", 2, "Field 3 (the value) \"x\" is not a number."},
        {"BeyondRange", "1,2,3\n1,3,1e400\n", 2, "Field 3 (the value) \"1e400\" is not a number."},
        {"RepeatedPair", "u,i,v\n1,2,3\n2,2,3\n1,5,3\n1,2,4\n1,2,4\n", 5,
         "The pair of user \"1\" and item \"2\" stands on line 2 already."},
        {"RepeatAfterBlankLines", "u,i,v\n\n1,2,3\n\r\n2,2,3\n\n\n1,2,4\n", 8,
         "The pair of user \"1\" and item \"2\" stands on line 3 already."},
        // Of two users' repeats, the earlier line's, whichever user came first.
        {"TwoRepeats", "1,2,3\n2,2,3\n2,2,4\n1,2,4\n", 3,
         "The pair of user \"2\" and item \"2\" stands on line 2 already."},
        {"RepeatBeforeABadLine", "1,2,3\n1,2,3\n1,2\n", 2,
         "The pair of user \"1\" and item \"2\" stands on line 1 already."},
        // A users x items matrix: its header reads as one, its first empty cell does not.
        {"DenseMatrix", "user,I1,I2,I3\nU1,3,4,\nU2,,3,4\n", 3,
         "Field 2 (the item) is empty: a rating list names a user, an item and a value on every "
         "line."},
    };
    ASSERT_TRUE(kPointSeparator);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto error = Catch<Exception>([&] { TRatingList(c.Text, "r.csv"); });
        ASSERT_TRUE(error);
        EXPECT_EQ(c.Message, std::string(error->what()));
        EXPECT_EQ("r.csv", error->Context().File);
        EXPECT_EQ(c.Line, error->Context().Line);
    }
}

// Rows as a host holds them: a user and an item (nullptr: missing) and a value.
struct TRow {
    const char* User;
    const char* Item;
    double Value;
};

// The list of the rows given as columns, and as the text of their CSV under a header; a
// missing field is empty there, an infinity "inf".
struct TRowsBothWays {
    explicit TRowsBothWays(const std::vector<TRow>& rows) {
        Text = "user,item,value\n";
        const auto code = [](std::vector<std::string>& names, const char* id) {
            if (id == nullptr) return -1;
            // Each appearance a name of its own: the list, not the host, tells equal ids apart.
            names.emplace_back(id);
            return static_cast<int>(names.size()) - 1;
        };
        for (const TRow& row : rows) {
            UserOf.push_back(code(Users, row.User));
            ItemOf.push_back(code(Items, row.Item));
            Values.push_back(row.Value);
            const std::string value = std::isinf(row.Value)   ? (row.Value > 0 ? "inf" : "-inf")
                                      : std::isnan(row.Value) ? ""
                                                              : std::to_string(row.Value);
            Text += std::string(row.User ? row.User : "") + "," + (row.Item ? row.Item : "") + "," +
                    value + "\n";
        }
    }
    TRatingColumns Columns() const { return {Users, Items, UserOf, ItemOf, Values}; }

    std::vector<std::string> Users, Items;
    std::vector<int> UserOf, ItemOf;
    std::vector<double> Values;
    std::string Text;
};

TEST(TRatingListTest, ColumnsGiveWhatTheirListGives) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static const struct {
        const char* Name;
        std::vector<TRow> Rows;
        const char* Message;  // nullptr: read
    } cases[] = {
        {"Read", {{"b", "x", 1}, {"a", "y", 2}, {"b", "y", 0}, {"c", "x", 5}}, nullptr},
        {"NoRow", {}, "The file holds a header and no rating (its fields are names, not values)."},
        {"MissingUser",
         {{"a", "x", 1}, {nullptr, "x", 1}},
         "Field 1 (the user) is empty: a rating list names a user, an item and a value on every "
         "line."},
        {"MissingItemAndValue",
         {{"a", nullptr, kNan}},
         "Field 2 (the item) is empty: a rating list names a user, an item and a value on every "
         "line."},
        {"MissingValue",
         {{"a", "x", kNan}},
         "Field 3 (the value) is empty: a rating list names a user, an item and a value on every "
         "line."},
        {"Infinite",
         {{"a", "x", 1}, {"a", "y", -kInf}},
         "Field 3 (the value) \"-inf\" is not a number."},
        {"RepeatedPair",
         {{"a", "x", 1}, {"b", "x", 1}, {"a", "x", 2}},
         "The pair of user \"a\" and item \"x\" stands on line 2 already."},
        {"RepeatBeforeABadRow",
         {{"a", "x", 1}, {"a", "x", 2}, {"a", "y", kInf}},
         "The pair of user \"a\" and item \"x\" stands on line 2 already."},
        {"BadRowBeforeARepeat",
         {{"a", "x", 1}, {"a", "y", kNan}, {"a", "x", 2}},
         "Field 3 (the value) is empty: a rating list names a user, an item and a value on every "
         "line."},
    };
    ASSERT_TRUE(kPointSeparator);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRowsBothWays rows(c.Rows);
        if (c.Message == nullptr) {
            const TRatingList columns(rows.Columns(), "r.csv");
            const TRatingList text(rows.Text, "r.csv");
            EXPECT_EQ(Summary(text), Summary(columns));
            EXPECT_EQ(text.Items().Count(), columns.Items().Count());
            EXPECT_EQ(text.ByItem().Indices, columns.ByItem().Indices);
            continue;
        }
        const auto fromColumns = Catch<Exception>([&] { TRatingList(rows.Columns(), "r.csv"); });
        const auto fromText = Catch<Exception>([&] { TRatingList(rows.Text, "r.csv"); });
        ASSERT_TRUE(fromColumns && fromText);
        EXPECT_EQ(c.Message, std::string(fromColumns->what()));
        EXPECT_EQ(std::string(fromText->what()), std::string(fromColumns->what()));
        EXPECT_EQ(fromText->Context().Line, fromColumns->Context().Line);
        EXPECT_EQ("r.csv", fromColumns->Context().File);
    }
}

}  // namespace
}  // namespace orbitrelle
