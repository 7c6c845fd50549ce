#include "lists/ReadTopKList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace orbitrelle {
namespace {

const bool kPointSeparator = setenv("LC_ALL", "C", 1) == 0;

TIdList Users() {
    TIdList users;
    for (const char* id : {"U1", "U2", "U,3"}) users.Add(id);
    return users;
}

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
    EXPECT_EQ(Read("a,b,similarity\r\nU1,U2,0.5\n\nU2,\"U,3\",-1e-1\n"),
              "0>1=0.500000 1>2=-0.100000 ");
    EXPECT_EQ(Read("user,neighbour,similarity\n"), "");
    EXPECT_EQ(Read("\xEF\xBB\xBF\"a\",b,similarity\nU1,U2,0.5\n"), "0>1=0.500000 ");
}

TEST(ReadTopKListTest, RefusesWhatIsNoList) {
    static const struct {
        std::string text;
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
            ADD_FAILURE() << c.error;
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), std::string(c.error));
            EXPECT_EQ(error.Context().File, "users.csv");
            EXPECT_EQ(error.Context().Line, c.line) << c.error;
        }
    }
}

}  // namespace
}  // namespace orbitrelle
