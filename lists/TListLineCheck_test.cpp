#include "lists/TListLineCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lists/ReadTopKList.h"
#include "lists/TLabels.h"
#include "lists/TRatingList.h"
#include "platform/Exceptions.h"

namespace orbitrelle {
namespace {

using std::string_view_literals::operator""sv;

const bool kPointSeparator = setenv("LC_ALL", "C", 1) == 0;

// How much of text the check keeps, the text given in pieces of the size (npos: all of it).
std::size_t Kept(TInputCheck& check, std::string_view text, std::size_t size) {
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::size_t keep = check.RuledOut(text.substr(at, size));
        if (keep != std::string_view::npos) return at + keep;
    }
    return std::string_view::npos;
}

// The error a reader raises, with its line.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const Exception& error) {
        return std::to_string(error.Context().Line) + ": " + error.what();
    }
    return "none";
}

// The lines that rule a list out, and where it is cut, whatever pieces the input comes in;
// CR LF that a piece boundary splits is one break, a byte order mark no part of line 1.
TEST(TListLineCheckTest, CutsAtTheFirstBadLineOrNulInAnyPieces) {
    static const struct {
        std::string Text;
        std::size_t Kept;
        std::vector<std::size_t> Lines;  // the lines given to the predicate
    } cases[] = {
        {"ok\r\nok\r\nbad\r\nbad\r\n", 11, {1, 2, 3}},
        {"\xEF\xBB\xBF"
         "ok\rok\n\nbad\nok\n",
         13,
         {1, 2, 3, 4}},
        {std::string("ok\nno\0t ended"sv), 6, {1}},
        {"ok\nok\nunended bad", std::string_view::npos, {1, 2}},
    };
    for (const auto& c : cases) {
        for (const std::size_t size :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.Text.size()}) {
            SCOPED_TRACE(c.Text + " in pieces of " + std::to_string(size));
            std::vector<std::size_t> lines;
            TListLineCheck check([&](std::string_view line, std::size_t number) {
                lines.push_back(number);
                EXPECT_TRUE(line == "ok" || line == "bad" || line.empty()) << line;
                return line == "bad";
            });
            EXPECT_EQ(c.Kept, Kept(check, c.Text, size));
            EXPECT_EQ(c.Lines, lines);
        }
    }
}

// Each reader's check cuts an endless input where its bytes are bad already, and the reader,
// given what the check kept, raises the error that it raises of the whole input.
TEST(TListLineCheckTest, ReadersRaiseOfWhatIsKeptTheErrorOfTheWhole) {
    ASSERT_TRUE(kPointSeparator);
    TIdList users;
    for (const char* id : {"U1", "U2"}) users.Add(id);
    const std::function<std::unique_ptr<TInputCheck>()> ratingsCheck = &TRatingList::InputCheck;
    const std::function<std::unique_ptr<TInputCheck>()> labelsCheck = &TLabels::InputCheck;
    const std::function<std::unique_ptr<TInputCheck>()> topCheck = [&] {
        return TopKListInputCheck(users, "user");
    };
    const std::function<void(std::string_view)> readRatings = [](std::string_view text) {
        TRatingList(text, "f");
    };
    const std::function<void(std::string_view)> readLabels = [](std::string_view text) {
        TLabels(text, "f");
    };
    const std::function<void(std::string_view)> readTop = [&](std::string_view text) {
        ReadTopKList(text, users, "user", "f");
    };
    static const std::string zeros(4096, '\0');
    std::string yes;
    for (int k = 0; k < 2000; ++k) yes += "y\n";
    const struct {
        const char* Name;
        const std::function<std::unique_ptr<TInputCheck>()>& Check;
        const std::function<void(std::string_view)>& Read;
        std::string Text;
    } cases[] = {
        {"RatingsZeros", ratingsCheck, readRatings, zeros},
        {"RatingsYes", ratingsCheck, readRatings, yes},
        {"RatingsHeaderThenBadValue", ratingsCheck, readRatings,
         "userId,movieId,rating\n1,2,3\n1,3,x\n" + yes},
        {"RatingsRepeatBeforeBadLine", ratingsCheck, readRatings, "1\t2\t3\n1\t2\t4\n1\t3\n" + yes},
        {"RatingsOpenQuote", ratingsCheck, readRatings,
         "\xEF\xBB\xBF"
         "u,i,v\nu1,\"i1,3\n" +
             yes},
        {"LabelsZeros", labelsCheck, readLabels, "1|a\n" + zeros},
        {"LabelsYes", labelsCheck, readLabels, "movieId,title\n" + yes},
        {"LabelsOpenQuote", labelsCheck, readLabels, "1,\"a,b\n" + yes},
        {"TopYes", topCheck, readTop, yes},
        {"TopWithoutHeader", topCheck, readTop, "U1,U2,0.5\n" + yes},
        {"TopBadRow", topCheck, readTop, "a,b,similarity\nU1,U2,0.5\nU1,U3,0.5\n" + yes},
        {"TopZeros", topCheck, readTop, "a,b,similarity\nU1,U2," + zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t kept = Kept(*c.Check(), c.Text, 1000);
        ASSERT_NE(std::string_view::npos, kept);
        EXPECT_LT(kept, 100u);
        const std::string whole = ErrorOf([&] { c.Read(c.Text); });
        EXPECT_NE("none", whole);
        EXPECT_EQ(whole, ErrorOf([&] { c.Read(std::string_view(c.Text).substr(0, kept)); }));
    }
    // Good lists are never cut.
    const std::string ratings = "userId,movieId,rating\n\n1,\"2,5\",3\r\n";
    EXPECT_EQ(std::string_view::npos, Kept(*ratingsCheck(), ratings, 1));
    EXPECT_EQ(std::string_view::npos, Kept(*labelsCheck(), "1,\"a,b\",c\n2,x|y\n", 1));
    EXPECT_EQ(std::string_view::npos, Kept(*topCheck(), "a,b,s\n\nU1,U2,0.5\n", 1));
}

}  // namespace
}  // namespace orbitrelle
