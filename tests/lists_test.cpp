// orbitrelle --lists end to end: a rating list and two top-K similarity lists give the document
// that the dense files of the same data give, byte for byte, where the lists hold what the dense
// run needs; where they do not, the run says which node and leaves every file as it was. Bad
// lists end the run with one error line naming the file, line and field.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/Sanitizers.h"
#include "testing/TextOf.h"
#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

using testing_support::kAddressSanitizer;
using testing_support::LastLine;

constexpr std::string_view kSuccess = "\nOrbitrelle successfully completed making a graph.\n";
constexpr std::string_view kEarlierOutput = "an earlier graph\r\n";

using Matrix = std::vector<std::vector<double>>;

// The distributions similarities come in: cosine of ratings in [0, 1], pearson in [-1, 1],
// jaccard as fractions of small counts (ties everywhere), and tenths (ties at the threshold).
enum class TValues { Cosine, Pearson, Jaccard, Tenths };

double RandomValue(std::mt19937& random, TValues values) {
    switch (values) {
        case TValues::Cosine:
            return std::uniform_real_distribution<double>(0.0, 1.0)(random);
        case TValues::Pearson:
            return std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        case TValues::Jaccard: {
            const int all = std::uniform_int_distribution<int>(1, 4)(random);
            return std::uniform_int_distribution<int>(0, all)(random) / static_cast<double>(all);
        }
        case TValues::Tenths:
            return std::uniform_int_distribution<int>(0, 10)(random) / 10.0;
    }
    return 0;
}

Matrix RandomSimilarities(std::mt19937& random, std::size_t n, TValues values) {
    Matrix m(n, std::vector<double>(n, 1.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) m[i][j] = m[j][i] = RandomValue(random, values);
    return m;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// How much of each node's others its list holds.
enum class TLists {
    EveryPair,       // all of them
    AboveThreshold,  // every one above the threshold and the next, as a long top-K list
};

// Random ratings with their similarities as the dense files and as lists, in the same order.
struct TData {
    std::vector<std::string> Users;  // in the order of the rating list
    std::vector<std::string> Items;
    std::vector<std::vector<int>> Rated;      // by user, in the list's order
    std::vector<std::vector<double>> Values;  // alongside Rated: half stars
    int UnratedUsers = 0;                     // in the dense source data only
    Matrix UserSims;
    Matrix ItemSims;

    TData(std::mt19937& random, TValues values) {
        const int users = std::uniform_int_distribution<int>(1, 12)(random);
        const int items = std::uniform_int_distribution<int>(1, 10)(random);
        std::vector<int> itemOrder(static_cast<std::size_t>(items));
        for (int k = 0; k < items; ++k) itemOrder[static_cast<std::size_t>(k)] = k;
        // Every item rated once at least, most of them by few users.
        std::vector<std::vector<int>> byUser(static_cast<std::size_t>(users));
        for (int k = 0; k < items; ++k) {
            byUser[std::uniform_int_distribution<std::size_t>(0, byUser.size() - 1)(random)]
                .push_back(k);
            for (auto& row : byUser)
                if (std::bernoulli_distribution(0.2)(random)) row.push_back(k);
        }
        // Items numbered by their first appearance in the list, which goes user by user.
        std::vector<int> number(static_cast<std::size_t>(items), -1);
        for (auto& row : byUser) {
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
            std::shuffle(row.begin(), row.end(), random);
            for (int& k : row) {
                if (number[static_cast<std::size_t>(k)] < 0)
                    number[static_cast<std::size_t>(k)] = static_cast<int>(Items.size()),
                    Items.push_back("I" + std::to_string(k));
                k = number[static_cast<std::size_t>(k)];
            }
        }
        for (std::size_t u = 0; u < byUser.size(); ++u) {
            if (byUser[u].empty()) {
                ++UnratedUsers;
                continue;
            }
            Users.push_back("U" + std::to_string(u));
            Rated.push_back(byUser[u]);
            std::vector<double>& values = Values.emplace_back();
            for (std::size_t r = 0; r < byUser[u].size(); ++r)
                values.push_back(std::uniform_int_distribution<int>(2, 10)(random) / 2.0);
        }
        UserSims = RandomSimilarities(random, Users.size(), values);
        ItemSims = RandomSimilarities(random, Items.size(), values);
    }

    // The rating list, each user's ratings in the shuffled order, the pivot's header.
    std::string RatingList() const {
        std::string text = "userId,movieId,rating,timestamp\n";
        for (std::size_t u = 0; u < Users.size(); ++u)
            for (std::size_t r = 0; r < Rated[u].size(); ++r)
                text += Users[u] + "," + Items[static_cast<std::size_t>(Rated[u][r])] + "," +
                        Number(Values[u][r]) + ",97\n";
        return text;
    }

    // The users x items matrix in the same order, the unrated users first unless left out.
    std::string DenseSource(bool unrated = true) const {
        std::string text = "user";
        for (const std::string& item : Items) text += "," + item;
        text += "\n";
        for (int u = 0; unrated && u < UnratedUsers; ++u)
            text += "nobody" + std::to_string(u) + "\n";
        for (std::size_t u = 0; u < Users.size(); ++u) {
            std::vector<std::string> cells(Items.size());
            for (std::size_t r = 0; r < Rated[u].size(); ++r)
                cells[static_cast<std::size_t>(Rated[u][r])] = Number(Values[u][r]);
            text += Users[u];
            for (const std::string& cell : cells) text += "," + cell;
            text += "\n";
        }
        return text;
    }

    static std::string DenseSimilarities(const std::vector<std::string>& names, const Matrix& m) {
        std::string text = "similarities\nmade by the test\nx";
        for (const std::string& name : names) text += "," + name;
        text += "\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += names[i];
            for (const double v : m[i]) text += "," + Number(v);
            text += "\n";
        }
        return text + "end\n\n";
    }

    // Each node's others by falling value (ties by node), as many as the kind of list holds.
    static std::string List(const std::vector<std::string>& names, const Matrix& m, TLists lists,
                            double threshold) {
        std::string text = "a,b,similarity\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::vector<std::size_t> others;
            for (std::size_t j = 0; j < names.size(); ++j)
                if (j != i) others.push_back(j);
            std::stable_sort(others.begin(), others.end(),
                             [&](std::size_t a, std::size_t b) { return m[i][a] > m[i][b]; });
            for (const std::size_t j : others) {
                text += names[i] + "," + names[j] + "," + Number(m[i][j]) + "\n";
                if (lists == TLists::AboveThreshold && !(m[i][j] > threshold)) break;
            }
        }
        return text;
    }

    void WriteDense(const fs::path& folder) const {
        WriteBytes(folder / "ratings.csv", DenseSource());
        WriteBytes(folder / "users.csv", DenseSimilarities(Users, UserSims));
        WriteBytes(folder / "items.csv", DenseSimilarities(Items, ItemSims));
    }

    void WriteLists(const fs::path& folder, TLists lists, double threshold) const {
        WriteBytes(folder / "ratings.csv", RatingList());
        WriteBytes(folder / "users.csv", List(Users, UserSims, lists, threshold));
        WriteBytes(folder / "items.csv", List(Items, ItemSims, lists, threshold));
    }
};

TEST(ListsTest, GiveTheDenseFilesDocumentByteForByte) {
    static const struct {
        TValues values;
        TLists lists;
    } cases[] = {
        {TValues::Cosine, TLists::EveryPair},      {TValues::Pearson, TLists::EveryPair},
        {TValues::Jaccard, TLists::EveryPair},     {TValues::Tenths, TLists::EveryPair},
        {TValues::Cosine, TLists::AboveThreshold}, {TValues::Pearson, TLists::AboveThreshold},
    };
    int seedsPerCase = kAddressSanitizer ? 8 : 25;
    for (const auto& c : cases) {
        for (int seed = 0; seed < seedsPerCase; ++seed) {
            std::mt19937 random(static_cast<unsigned>(seed));
            const TData data(random, c.values);
            const double threshold = std::uniform_int_distribution<int>(-2, 8)(random) / 10.0;
            const int limit = std::uniform_int_distribution<int>(-1, 6)(random);
            const char* show = std::bernoulli_distribution(0.5)(random) ? "show" : "no";
            SCOPED_TRACE("values " + std::to_string(static_cast<int>(c.values)) + ", lists " +
                         std::to_string(static_cast<int>(c.lists)) + ", seed " +
                         std::to_string(seed));
            TTempDir dense;
            TTempDir lists;
            data.WriteDense(dense.Path());
            data.WriteLists(lists.Path(), c.lists, threshold);
            const std::vector<std::string> arguments = {"ratings.csv",         "users.csv",
                                                        "items.csv",           Number(threshold),
                                                        std::to_string(limit), show};
            const TRunResult expected = RunProgram(dense.Path(), arguments);
            ASSERT_EQ(0, expected.ExitStatus) << expected.Stderr;
            std::vector<std::string> listsArguments = {"--lists"};
            listsArguments.insert(listsArguments.end(), arguments.begin(), arguments.end());
            const TRunResult result = RunProgram(lists.Path(), listsArguments);
            ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
            for (const char* output : {"ratings.xml", "ratings.html"})
                EXPECT_EQ(ReadBytes(dense.Path() / output), ReadBytes(lists.Path() / output))
                    << output;
        }
    }
}

// Through orbitrelle-sims, each measure: the matrices from the users x items matrix and the
// top lists from the rating list, cut at K (1 and 2 cut nearly every list, and small ratings
// tie at 1 everywhere), written with --digits or not and with --min at the threshold or below,
// give the same document without an option: what a list leaves out of a row the limit needs
// comes from the ratings. Thresholds from 0 up: an undefined similarity, 0 in the matrices,
// makes no edge there either.
class SimsListsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SimsListsTest, GiveTheMatricesDocumentWhereverTheListsAreCut) {
    const char* measure = GetParam();
    const char* tops[] = {"1", "2", "4", "1000"};
    const char* digits[] = {"", "2", "6"};
    int computed = 0;
    const int seeds = kAddressSanitizer ? 8 : 40;
    for (int seed = 0; seed < seeds; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const TData data(random, TValues::Cosine);
        const double threshold = std::uniform_int_distribution<int>(0, 8)(random) / 10.0;
        const int limit = std::uniform_int_distribution<int>(0, 5)(random);
        const char* show = std::bernoulli_distribution(0.5)(random) ? "show" : "no";
        const char* top = tops[seed % 4];
        const char* digit = digits[(seed / 4) % 3];
        const int min = std::uniform_int_distribution<int>(-1, 1)(random);  // -1: no --min
        SCOPED_TRACE(std::string(measure) + ", seed " + std::to_string(seed) + ", top " + top +
                     ", digits " + digit + ", min " + std::to_string(min));
        TTempDir dense;
        TTempDir lists;
        // Without the unrated users, whom the matrices would hold as nodes and a rating list
        // cannot name.
        WriteBytes(dense.Path() / "ratings.csv", data.DenseSource(false));
        WriteBytes(lists.Path() / "ratings.csv", data.RatingList());
        const auto sims = [&](const fs::path& folder, std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), {"ratings.csv", "--measure", measure, "--users",
                                                 "users.csv", "--items", "items.csv"});
            if (*digit) arguments.insert(arguments.end(), {"--digits", digit});
            const TRunResult run =
                TStartedProgram(folder, arguments, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
            ASSERT_EQ(0, run.ExitStatus) << run.Stderr;
        };
        sims(dense.Path(), {});
        std::vector<std::string> top_arguments = {"--lists", "--top", top};
        if (min >= 0)
            top_arguments.insert(top_arguments.end(), {"--min", Number(threshold - 0.1 * min)});
        sims(lists.Path(), top_arguments);
        const std::vector<std::string> arguments = {"ratings.csv",         "users.csv",
                                                    "items.csv",           Number(threshold),
                                                    std::to_string(limit), show};
        const TRunResult expected = RunProgram(dense.Path(), arguments);
        ASSERT_EQ(0, expected.ExitStatus) << expected.Stderr;
        std::vector<std::string> listsArguments = {"--lists"};
        listsArguments.insert(listsArguments.end(), arguments.begin(), arguments.end());
        const TRunResult result = RunProgram(lists.Path(), listsArguments);
        ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
        EXPECT_EQ(ReadBytes(dense.Path() / "ratings.xml"), ReadBytes(lists.Path() / "ratings.xml"));
        EXPECT_EQ(std::string::npos, result.Stderr.find("decided by their lists alone"));
        computed += result.Stderr.find("computed from the ratings") != std::string::npos;
    }
    // The lists alone would not have done.
    EXPECT_GE(computed, std::max(1, seeds / 8));
}

INSTANTIATE_TEST_SUITE_P(EveryMeasure, SimsListsTest,
                         ::testing::Values("cosine", "pearson", "jaccard"));

// Lists another tool wrote, which do not say how they were made, are decided by what they hold
// where they are cut short, and the console says for how many nodes; --exact refuses them.
TEST(ListsTest, ForeignCutListsAreDecidedByTheirValues) {
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv",
               "u,i,r\nU1,I1,3\nU1,I2,4\nU2,I2,3\nU2,I3,4\nU3,I1,4\n");
    WriteBytes(folder.Path() / "users.csv", "a,b,score\nU1,U3,0.96\nU2,U1,0.48\nU3,U1,0.96\n");
    WriteBytes(folder.Path() / "items.csv", "a,b,score\nI1,I2,0.82\nI2,I1,0.82\nI3,I2,0.51\n");
    std::vector<std::string> arguments = {"--lists", "ratings.csv", "users.csv", "items.csv",
                                          "0.3",     "1",           "show"};
    const TRunResult result = RunProgram(folder.Path(), arguments);
    ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
    EXPECT_NE(std::string::npos,
              result.Stderr.find("  \"items.csv\"\n    1 user and 0 items decided by their lists "
                                 "alone, which do not say how they were made (--exact refuses "
                                 "that).\n    ..... completed.\n"))
        << result.Stderr;
    arguments.push_back("--exact");
    const TRunResult refused = RunProgram(folder.Path(), arguments);
    EXPECT_EQ(2, refused.ExitStatus);
    EXPECT_EQ(LastLine(refused.Stderr),
              "Error: users.csv: The neighbour limit of the user \"U2\" needs 1 similarity more "
              "than its list holds: the list ends at 0.48, above the threshold. Make longer lists "
              "(orbitrelle-sims --top) or accept cut lists (--accept-cut-lists).\n");
}

// Label files give the nodes the labels that a dense run writes from names alike, and each node
// so labelled its id as its data reference, where the matrices' names would have stood.
TEST(ListsTest, LabelsComeFromTheLabelFiles) {
    TTempDir dense;
    WriteBytes(dense.Path() / "ratings.csv", "user,Heat(1995),Up(2009)\nAnn,4,\nBob,3,5\n");
    WriteBytes(dense.Path() / "users.csv", "s\ns\nx,Ann,Bob\nAnn,1,0.8\nBob,0.8,1\nend\n\n");
    WriteBytes(dense.Path() / "items.csv",
               "s\ns\nx,Heat(1995),Up(2009)\nHeat(1995),1,0.6\nUp(2009),0.6,1\nend\n\n");
    TTempDir lists;
    WriteBytes(lists.Path() / "ratings.csv", "1::10::4\n2::10::3\n2::20::5\n");
    WriteBytes(lists.Path() / "users.csv", "a,b,similarity\n1,2,0.8\n2,1,0.8\n");
    WriteBytes(lists.Path() / "items.csv", "a,b,similarity\n10,20,0.6\n20,10,0.6\n");
    WriteBytes(lists.Path() / "people.csv", "userId,name\n1,Ann\n2,Bob\n");
    WriteBytes(lists.Path() / "movies.csv",
               "movieId,title,genres\n10,Heat(1995),Crime\n20,\"Up(2009)\",Animation\n");

    const std::vector<std::string> arguments = {"ratings.csv", "users.csv", "items.csv",
                                                "0.5",         "0",         "show"};
    ASSERT_EQ(0, RunProgram(dense.Path(), arguments).ExitStatus);
    std::vector<std::string> listsArguments = {"--lists", "--item-labels", "movies.csv"};
    listsArguments.insert(listsArguments.end(), arguments.begin(), arguments.end());
    listsArguments.insert(listsArguments.end(), {"--user-labels", "people.csv"});
    const TRunResult result = RunProgram(lists.Path(), listsArguments);
    ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
    std::string expected = ReadBytes(dense.Path() / "ratings.xml");
    for (const auto& [name, id] :
         {std::pair{"row_0", "1"}, {"row_1", "2"}, {"column_0", "10"}, {"column_1", "20"}}) {
        const std::size_t node = expected.find(std::string("<node name=\"") + name + "\"");
        ASSERT_NE(node, std::string::npos) << name;
        expected.insert(
            expected.find("</node>", node),
            std::string("<dataref><ref xlink:show=\"new\" xlink:href=\"") + id + "\" /></dataref>");
    }
    EXPECT_EQ(expected, ReadBytes(lists.Path() / "ratings.xml"));
}

// Each form the public movie rating sets ship in, from fixtures of the same ratings and titles:
// tab-separated without a header and "|" titles in Windows-1252; "::" both; a comma list with a
// header and empty trailing fields, and quoted UTF-8 titles. Through orbitrelle-sims --lists and
// orbitrelle --lists --item-labels, all three give one document, the old sets' titles in UTF-8.
TEST(ListsTest, EveryFormOfTheMovieSetsGivesOneDocument) {
    static const struct {
        const char* Folder;
        const char* Ratings;
        const char* Labels;
        const char* Stem;
    } forms[] = {
        {"100k", "u.data", "u.item", "u"},
        {"1m", "ratings.dat", "movies.dat", "ratings"},
        {"latest", "ratings.csv", "movies.csv", "ratings"},
    };
    std::string first;
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Folder);
        TTempDir folder;
        CopyInputs(kFixtures / "movie_sets" / form.Folder, folder.Path());
        const TRunResult sims =
            TStartedProgram(folder.Path(), {form.Ratings, "--lists", "--top", "20"}, {}, "C",
                            ORBITRELLE_SIMS_BINARY)
                .Wait();
        ASSERT_EQ(0, sims.ExitStatus) << sims.Stderr;
        const std::string stem = form.Stem;
        const TRunResult graph =
            RunProgram(folder.Path(),
                       {"--lists", form.Ratings, stem + ".users_top.csv", stem + ".items_top.csv",
                        "0.3", "10", "show", "--item-labels", form.Labels});
        ASSERT_EQ(0, graph.ExitStatus) << graph.Stderr;
        std::string document = ReadBytes(folder.Path() / (stem + ".xml"));
        const std::string id = "<graph id=\"" + stem + "\"";
        ASSERT_NE(std::string::npos, document.find(id));
        document.replace(document.find(id), id.size(), "<graph id=\"ratings\"");
        for (const char* title : {"<label>Mis\xC3\xA9rables, Les (1995)</label>",
                                  "<label>&quot;Great&quot; Escape (1963)",
                                  "<label>Night\xE2\x80\x99s Tale (2001)</label>",
                                  "<label>Zo\xC3\xAB's Caf\xC3\xA9 (2010)<"})
            EXPECT_NE(std::string::npos, document.find(title)) << title;
        if (first.empty())
            first = document;
        else
            EXPECT_EQ(first, document);
    }
}

// A label file of the other kind (or with ids written otherwise) labels no node: the run goes
// on with the ids, and says which file it was.
TEST(ListsTest, SaysWhenALabelFileLabelsNoNode) {
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv", "1::10::4\n2::10::3\n2::20::5\n");
    WriteBytes(folder.Path() / "users.csv", "a,b,similarity\n1,2,0.8\n2,1,0.8\n");
    WriteBytes(folder.Path() / "items.csv", "a,b,similarity\n10,20,0.6\n20,10,0.6\n");
    WriteBytes(folder.Path() / "movies.csv", "movieId,title\n10,Heat\n20,Up\n");
    const TRunResult result = RunProgram(
        folder.Path(), {"--lists", "ratings.csv", "users.csv", "items.csv", "0.5", "0", "show",
                        "--user-labels", "movies.csv", "--item-labels", "movies.csv"});
    ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
    EXPECT_NE(std::string::npos,
              result.Stderr.find("  \"movies.csv\"\n    \"movies.csv\" labels none of the users: "
                                 "they are labelled with their ids.\n    ..... completed.\n"))
        << result.Stderr;
    EXPECT_EQ(std::string::npos, result.Stderr.find("none of the items"));
}

const std::string kRatings = "user,item,rating\nU1,I1,4\nU2,I2,3\nU3,I2,5\nU3,I3,1\n";
const std::string kUsers =
    "a,b,similarity\nU1,U2,0.8\nU1,U3,0.2\nU2,U1,0.8\nU2,U3,0.3\nU3,U2,0.3\nU3,U1,0.2\n";
const std::string kItems =
    "a,b,similarity\nI1,I2,0.7\nI1,I3,0.1\nI2,I1,0.7\nI2,I3,0.4\nI3,I2,0.4\nI3,I1,0.1\n";

struct TBadLists {
    const char* Name;
    std::map<std::string, std::string> Files = {};  // written over the base inputs
    std::vector<std::string> Arguments = {};
    const char* Error = nullptr;
    int Status = 2;
};

void PrintTo(const TBadLists& c, std::ostream* out) { *out << c.Name; }

std::vector<std::string> ListsArgs(const char* limit = "1",
                                   const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"--lists", "ratings.csv", "users.csv", "items.csv",
                                          "0.5",     limit,         "show"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

const TBadLists kBadLists[] = {
    {.Name = "NonNumberSimilarity",
     .Files = {{"users.csv", "a,b,similarity\nU1,U2,0.8\nU2,U1,high\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv:3: Field 3 (the similarity) \"high\" is not a number."},
    {.Name = "MissingField",
     .Files = {{"items.csv", "a,b,similarity\nI1,I2,0.7\nI2,I1\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: items.csv:3: The line has 2 fields, but a similarity list names a, b and "
              "their similarity on every line."},
    {.Name = "RepeatedPair",
     .Files = {{"users.csv", kUsers + "U1,U2,0.8\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv:8: The pair of the user \"U1\" and the user \"U2\" stands on "
              "line 2 already."},
    {.Name = "UnknownNode",
     .Files = {{"items.csv", kItems + "I3,I4,0.9\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: items.csv:8: Field 2 (the other item) \"I4\" is not among the items of "
              "the ratings."},
    {.Name = "EmptyList",
     .Files = {{"users.csv", ""}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv: The file is empty, but a similarity list starts with a header "
              "of three fields: a, b and similarity."},
    {.Name = "RatingListHeaderAlone",
     .Files = {{"ratings.csv", "userId,movieId,rating,timestamp\r\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: ratings.csv:1: The file holds a header and no rating (its fields are "
              "names, not values)."},
    {.Name = "LabelWithUnclosedQuote",
     .Files = {{"movies.csv", "movieId,title,genres\nI1,\"Heat, 1995,Crime\n"}},
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "0.5", "1", "show",
                   "--item-labels", "movies.csv"},
     .Error = "Error: movies.csv:2: Field 2 opens a quote that the line does not close."},
    {.Name = "EmptyRatingList",
     .Files = {{"ratings.csv", ""}},
     .Arguments = ListsArgs(),
     .Error = "Error: ratings.csv: The file holds no rating."},
    {.Name = "DenseMatrixGivenAsList",
     .Files = {{"items.csv",
                "items' similarities by cosine, from ratings.csv\n(no similarity defined: 0)\n"
                "item,I1,I2,I3\nI1,1,0.7,0.1\nI2,0.7,1,0.4\nI3,0.1,0.4,1\n"
                "end of the items' similarities\n\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: items.csv:1: The first line has 2 fields, but a similarity list starts "
              "with a header of three: a, b and similarity (a similarity matrix is read "
              "without --lists)."},
    {.Name = "NulInList",
     .Files = {{"users.csv", std::string("a,b,similarity\nU1,U2,0.\0"
                                         "8\n",
                                         26)}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv:2: The line holds a NUL byte."},
    {.Name = "MissingList",
     .Arguments = {"--lists", "ratings.csv", "users.csv", "none.csv", "0.5", "1", "show"},
     .Error = "Error: Cannot open file \"none.csv\": No such file or directory."},
    // Each list cut to one neighbour, and no word of how it was made: U1's limit of 2 needs 2
    // more than its list holds, which --exact refuses.
    {.Name = "CutShortList",
     .Files = {{"users.csv", "a,b,similarity\nU1,U2,0.8\nU2,U1,0.8\nU3,U2,0.3\n"}},
     .Arguments = ListsArgs("2", {"--exact"}),
     .Error = "Error: users.csv: The neighbour limit of the user \"U1\" needs 2 similarities "
              "more than its list holds: the list ends at 0.8, above the threshold. Make longer "
              "lists (orbitrelle-sims --top) or accept cut lists (--accept-cut-lists)."},
    {.Name = "ListWithoutHeader",
     .Files = {{"users.csv", "U1,U2,0.8\nU2,U1,0.8\nU3,U2,0.3\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv:1: The first line holds a similarity (\"0.8\"), but a similarity "
              "list starts with a header of three fields: a, b and similarity."},
    {.Name = "ListsTheOtherWayRound",
     .Files = {{"users.csv", "item,neighbour,similarity:cosine\nU1,U2,0.8\nU2,U1,0.8\n"}},
     .Arguments = ListsArgs(),
     .Error = "Error: users.csv:1: The header names the items' list (its first field is "
              "\"item\"), but the file stands where the users' list goes: the users' list comes "
              "first, then the items'."},
    // The matrices hold U1 and U3, which have no similarity, as 0: above -0.1.
    {.Name = "NegativeThresholdWithoutEveryPair",
     .Files = {{"users.csv",
                "user,neighbour,similarity:cosine\nU1,U2,0.8\nU2,U1,0.8\nU3,U2,0.3\n"}},
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "-0.1", "1", "show"},
     .Error = "Error: users.csv: The threshold -0.1 is below 0, where a pair without a "
              "similarity, which the similarity matrices write as 0, makes an edge; lists hold "
              "no such pairs, and those of the user \"U1\" hold 1 of its 2 pairs. Use a "
              "threshold of 0 or more, or list every pair."},
    {.Name = "NonNumericThreshold",
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "high", "1", "show"},
     .Error = "Error: threshold \"high\" is not a valid number"},
    {.Name = "OutputPathIsAnInput",
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "0.5", "1", "show",
                   "--item-labels", "ratings.xml"},
     .Error = "Error: output file \"ratings.xml\" would overwrite the input file "
              "\"ratings.xml\""},
    {.Name = "FiveArguments",
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "0.5", "1"},
     .Error = "======================================================================",
     .Status = 1},
    {.Name = "UnknownOption",
     .Arguments = {"--lists", "ratings.csv", "users.csv", "items.csv", "0.5", "1", "show",
                   "--labels"},
     .Error = "======================================================================",
     .Status = 1},
};

class BadListsTest : public ::testing::TestWithParam<TBadLists> {};

TEST_P(BadListsTest, EndsWithOneErrorLineAndLeavesEveryFile) {
    const TBadLists& c = GetParam();
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv", kRatings);
    WriteBytes(folder.Path() / "users.csv", kUsers);
    WriteBytes(folder.Path() / "items.csv", kItems);
    for (const auto& [name, bytes] : c.Files) WriteBytes(folder.Path() / name, bytes);
    WriteBytes(folder.Path() / "ratings.html", std::string(kEarlierOutput));
    const TSnapshot before = Snapshot(folder.Path());

    const TRunResult result = RunProgram(folder.Path(), c.Arguments);

    EXPECT_EQ(c.Status, result.ExitStatus);
    EXPECT_EQ(std::string(c.Error) + "\n", LastLine(result.Stderr));
    EXPECT_EQ("", result.Stdout);
    EXPECT_TRUE(before == Snapshot(folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadListsTest, ::testing::ValuesIn(kBadLists),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ListsTest, UsageForAWrongArgumentCount) {
    TTempDir folder;
    const TRunResult result = RunProgram(folder.Path(), {"--lists", "ratings.csv"});
    EXPECT_EQ(1, result.ExitStatus);
    const std::string usage =
        "orbitrelle.exe --lists ratings userssims itemssims threshold neighborssize "
        "showisolatednodes\n"
        "  ratings: input file name of the rating list (user, item, value a line)\n"
        "  userssims: input file name of users' similarity list (a,b,similarity)\n"
        "  itemssims: input file name of items' similarity list (a,b,similarity)\n"
        "  threshold: similarity threshold\n"
        "  neighborssize: maximum # of edges per node, 0 denotes no limitation\n"
        "  isolatednodes: if \"show\", isolated nodes are shown\n"
        "  --user-labels FILE, --item-labels FILE: id,label lines that label the nodes\n"
        "  --accept-cut-lists: where lists are cut short, decide by what they hold\n"
        "  --exact: refuse lists that do not say how they were made where they are cut short\n"
        "\n"
        "Orbitrelle unsuccessfully imcompleted the task.\n"
        "\n"
        "======================================================================\n";
    EXPECT_TRUE(result.Stderr.ends_with(usage)) << result.Stderr;
    EXPECT_TRUE(Snapshot(folder.Path()).empty());
}

// A rating list far larger than the memory allowed: the run reports it and names the file.
TEST(ListsOutOfMemoryTest, NamesTheFile) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    TTempDir folder;
    std::string ratings;
    for (int k = 0; k < 400000; ++k)
        ratings += "U" + std::to_string(k) + ",I" + std::to_string(k % 1000) + ",4\n";
    WriteBytes(folder.Path() / "ratings.csv", ratings);
    WriteBytes(folder.Path() / "users.csv", "a,b,similarity\n");
    WriteBytes(folder.Path() / "items.csv", "a,b,similarity\n");
    const TSnapshot before = Snapshot(folder.Path());
    const TRunResult result =
        RunProgramWithLimits(folder.Path(), ListsArgs(), {.AddressSpace = rlim_t{40} << 20});
    EXPECT_EQ(2, result.ExitStatus);
    EXPECT_EQ("Error: out of memory while loading \"ratings.csv\"\n", LastLine(result.Stderr));
    EXPECT_TRUE(before == Snapshot(folder.Path()));
}

// A document written while its lines are made that cannot be written whole (here a file size
// limit) fails where the save is, with the save's error, and leaves the old files.
TEST(ListsTest, ADocumentThatCannotBeWrittenFailsAtTheSave) {
    std::string ratings;
    std::string users = "a,b,similarity\n";
    for (int u = 0; u < 2000; ++u) {
        for (int k = 0; k < 20; ++k)
            ratings += "U" + std::to_string(u) + ",I" + std::to_string((u * 7 + k) % 900) + ",4\n";
        users += "U" + std::to_string(u) + ",U" + std::to_string((u + 1) % 2000) + ",0.9\n";
    }
    std::vector<std::string> arguments = ListsArgs("0");
    arguments.push_back("--accept-cut-lists");
    std::string written;  // the console of a run that saves
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        TTempDir folder;
        WriteBytes(folder.Path() / "ratings.csv", ratings);
        WriteBytes(folder.Path() / "users.csv", users);
        WriteBytes(folder.Path() / "items.csv", "a,b,similarity\n");
        WriteBytes(folder.Path() / "ratings.xml", std::string(kEarlierOutput));
        const TSnapshot before = Snapshot(folder.Path());
        const TRunResult result = RunProgramWithLimits(folder.Path(), arguments,
                                                       {.FileSize = limited ? rlim_t{1} << 20 : 0});
        if (!limited) {
            ASSERT_EQ(0, result.ExitStatus) << result.Stderr;
            // The limit lies between the console's size and the document's.
            ASSERT_GT(ReadBytes(folder.Path() / "ratings.xml").size(), std::size_t{2} << 20);
            ASSERT_LT(result.Stderr.size(), std::size_t{1} << 19);
            written = result.Stderr;
            continue;
        }
        EXPECT_EQ(2, result.ExitStatus);
        const std::string saving = "  \"ratings.html\"\n";
        const std::string expected = written.substr(0, written.find(saving) + saving.size()) +
                                     "Error: Cannot create file \"ratings.xml\": File too large.\n";
        EXPECT_EQ(expected, result.Stderr);
        EXPECT_TRUE(before == Snapshot(folder.Path()));
    }
}

// Interrupted at a random moment, the run stops with "Error: interrupted" and leaves the old
// or the whole new document.
TEST(ListsTest, InterruptedLeavesTheOldOrTheWholeNewDocument) {
    TTempDir clean;
    std::string ratings;
    std::string users = "a,b,similarity\n";
    for (int u = 0; u < 3000; ++u) {
        for (int k = 0; k < 40; ++k)
            ratings += "U" + std::to_string(u) + ",I" + std::to_string((u * 7 + k) % 2000) + ",4\n";
        users += "U" + std::to_string(u) + ",U" + std::to_string((u + 1) % 3000) + ",0.9\n";
    }
    const auto write = [&](const fs::path& folder) {
        WriteBytes(folder / "ratings.csv", ratings);
        WriteBytes(folder / "users.csv", users);
        WriteBytes(folder / "items.csv", "a,b,similarity\n");
        WriteBytes(folder / "ratings.xml", std::string(kEarlierOutput));
    };
    write(clean.Path());
    std::vector<std::string> arguments = ListsArgs("0");
    arguments.push_back("--accept-cut-lists");  // each user's list holds one neighbour
    // How long a run works from its first step on, where the signals below land.
    const auto workStart = [](const TStartedProgram& program) {
        while (program.Stderr().find("(1/7)") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return std::chrono::steady_clock::now();
    };
    std::chrono::steady_clock::duration length;
    {
        TStartedProgram reference(clean.Path(), arguments);
        const auto start = workStart(reference);
        ASSERT_EQ(0, reference.Wait().ExitStatus);
        length = std::chrono::steady_clock::now() - start;
    }
    const std::string newGraph = ReadBytes(clean.Path() / "ratings.xml");

    std::mt19937 random(std::random_device{}());
    int interrupted = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        TTempDir folder;
        write(folder.Path());
        // The program ends from its signal handler without joining the threads that loaded the
        // lists, on purpose; ThreadSanitizer would count them as leaked and end it itself.
        TStartedProgram program(folder.Path(), arguments,
                                {.Environment = {"TSAN_OPTIONS=report_thread_leaks=0"}});
        // Once the program has started to work, so that it stands ready for the signal; within
        // the first three quarters of its work, so that most signals land before its end.
        workStart(program);
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(
            length * std::uniform_real_distribution<double>(0.0, 0.75)(random)));
        program.Signal(SIGINT);
        const TRunResult result = program.Wait();
        const std::string graph = ReadBytes(folder.Path() / "ratings.xml");
        if (result.ExitStatus == 0) {
            EXPECT_NE(std::string::npos, result.Stderr.find(kSuccess)) << result.Stderr;
            EXPECT_EQ(newGraph, graph);
            continue;
        }
        ++interrupted;
        EXPECT_EQ(128 + SIGINT, result.ExitStatus);
        EXPECT_TRUE(result.Stderr.ends_with("\nError: interrupted\n")) << LastLine(result.Stderr);
        EXPECT_TRUE(graph == kEarlierOutput || graph == newGraph) << graph.size() << " bytes";
    }
    EXPECT_GT(interrupted, 0) << "every run ended before the signal";
}

}  // namespace
}  // namespace orbitrelle::e2e
