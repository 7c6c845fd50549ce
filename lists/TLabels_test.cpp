/*
 * Checks TLabels in three ways: against labels written out here, against the messages and lines of
 * its errors, and against other readers. The same id text is read by TRatingList and by TLabels
 * and must match, and the column constructor must label as the file of the same lines does.
 */
#include "lists/TLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "testing/TextOf.h"

namespace orbitrelle {
namespace {

using testing_support::Catch;

// The forms MovieLens lists its movies in, titles with commas and quotes among them.
TEST(TLabelsTest, ReadsEveryForm) {
    // The same three movies in each form, so that one set of expectations serves them all. Only
    // the comma forms quote: in the others the quotes around Great are part of the title and stand
    // undoubled.
    static const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"Csv",
         "movieId,title,genres\n11,\"American President, The (1995)\",Comedy|Drama\n"
         "12,\"Dracula: Dead and Loving It (1995)\",Comedy\n13,\"\"\"Great\"\" Escape\",War\n"},
        {"DoubleColon",
         "11::American President, The (1995)::Comedy|Drama\r\n"
         "12::Dracula: Dead and Loving It (1995)::Comedy\r\n13::\"Great\" Escape::War\r\n"},
        {"Bar",
         "11|American President, The (1995)|01-Jan-1995||http://x|0|1\n"
         "12|Dracula: Dead and Loving It (1995)|x\n13|\"Great\" Escape|y\n"},
        {"ByteOrderMarkTrailingEmptyFields",
         "\xEF\xBB\xBF"
         "11,\"American President, The (1995)\",Comedy,,,\n"
         "12,Dracula: Dead and Loving It (1995),,,,\n13,\"\"\"Great\"\" Escape\",,,,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLabels labels(c.Text, "movies.csv");
        ASSERT_NE(nullptr, labels.Find("11"));
        EXPECT_EQ("American President, The (1995)", *labels.Find("11"));
        ASSERT_NE(nullptr, labels.Find("12"));
        EXPECT_EQ("Dracula: Dead and Loving It (1995)", *labels.Find("12"));
        ASSERT_NE(nullptr, labels.Find("13"));
        EXPECT_EQ("\"Great\" Escape", *labels.Find("13"));
        // "1" begins all three ids, yet must not be found: ids match whole.
        EXPECT_EQ(nullptr, labels.Find("1"));
    }
}

TEST(TLabelsTest, RefusesBadLines) {
    using std::string_view_literals::operator""sv;
    // Text is a std::string built from a string_view literal where it holds a NUL, since a plain
    // literal would be cut there. The first case also shows that a blank line counts: the bad line
    // is the third.
    static const struct {
        std::string Text;
        int Line;
        const char* Message;
    } cases[] = {
        {"1,a\n\n2\n", 3,
         "The line has 1 field, but a label file names an id and its label on every line."},
        {"1,a\n2,b\n1,c\n", 3, "The id \"1\" stands on line 1 already."},
        {std::string("1,a\n2,b\0\n"sv), 2, "The line holds a NUL byte."},
        // Else the genres would be part of the title.
        {"1,a\n12,\"Dracula, Dead and Loving It (1995),Comedy\n", 2,
         "Field 2 opens a quote that the line does not close."},
        {"\"12,Dracula,Comedy\n", 1, "Field 1 opens a quote that the line does not close."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto error = Catch<Exception>([&] { TLabels(c.Text, "movies.csv"); });
        // Stops here when nothing was raised, as the lines below dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(c.Message, std::string(error->what()));
        EXPECT_EQ("movies.csv", error->Context().File);
        EXPECT_EQ(c.Line, error->Context().Line);
    }
}

// An id written alike in a rating list and in a label file is the same id, quotes, spaces and
// bytes after a closing quote as the rating list takes them.
TEST(TLabelsTest, SplitsIdsAsTheRatingListsDo) {
    // No expected reading is spelled out: the id as the rating list took it is looked up among the
    // labels, so the test holds the two readers to each other.
    for (const char* id : {"i2", "\"i2\" ", " i2", "\"i,2\"", "\"i\"\"2\"", "\"i\"2"}) {
        SCOPED_TRACE(id);
        const TRatingList ratings("u1," + std::string(id) + ",3\nu1,other,4\n", "r.csv");
        const TLabels labels(std::string(id) + ",B\nother,C\n", "movies.csv");
        // Two ids show that the first line was kept as data and that the odd id did not merge with
        // the other.
        ASSERT_EQ(2, labels.Count());
        const std::string* label = labels.Find(ratings.Items()[0]);
        ASSERT_NE(nullptr, label);
        EXPECT_EQ("B", *label);
    }
}

// Columns label as the file of their lines does, a repeated id refused at its row's line.
TEST(TLabelsTest, ColumnsLabelAsTheirFileDoes) {
    // Chosen for what a file has to quote, a comma in an id and quotes in a label, and for an
    // empty label, which must still be found rather than give nullptr.
    const std::vector<std::string> ids = {"11", "12", "a,b"};
    const std::vector<std::string> labels = {"American President, The (1995)", "", "\"Great\""};
    const TLabels columns(ids, labels, "labels");
    const TLabels file("11,\"American President, The (1995)\"\n12,\n\"a,b\",\"\"\"Great\"\"\"\n",
                       "labels");
    ASSERT_EQ(file.Count(), columns.Count());
    for (const std::string& id : ids) {
        ASSERT_TRUE(columns.Find(id) != nullptr && file.Find(id) != nullptr) << id;
        EXPECT_EQ(*file.Find(id), *columns.Find(id)) << id;
    }
    const std::vector<std::string> twice = {"11", "12", "11"};
    const auto error = Catch<Exception>([&] { TLabels(twice, ids, "labels"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), "The id \"11\" stands on line 1 already.");
    EXPECT_EQ(error->Context().Line, 3);
    EXPECT_EQ(error->Context().File, "labels");
}

}  // namespace
}  // namespace orbitrelle
