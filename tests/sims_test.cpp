// orbitrelle-sims as a user runs it: its files taken by orbitrelle to a graph, in the C and in a
// comma-decimal locale; out of memory and interruption reported as orbitrelle reports them.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "testing/Sanitizers.h"
#include "testing/SourceData.h"
#include "testing/TextOf.h"
#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

using testing_support::Bytes1To255;
using testing_support::kAddressSanitizer;
using testing_support::kItems;
using testing_support::kSource;
using testing_support::kUsers;
using testing_support::LastLine;
using testing_support::Replace;

// users x items ratings, about a third rated, 1 to 5 in steps of a half, written with the
// separator.
std::string Ratings(int users, int items, char separator) {
    std::mt19937 random(3);
    std::string text = "user";
    for (int k = 1; k <= items; ++k) text += ",\"Item " + std::to_string(k) + "\"";
    text += '\n';
    for (int u = 1; u <= users; ++u) {
        text += "U" + std::to_string(u);
        for (int k = 0; k < items; ++k) {
            text += ',';
            if (random() % 3 != 0) continue;
            const unsigned halves = 2 + random() % 9;
            const std::string whole = std::to_string(halves / 2);
            if (halves % 2 == 0)
                text += whole;
            else if (separator == ',')
                text += "\"" + whole + ",5\"";
            else
                text += whole + ".5";
        }
        text += '\n';
    }
    return text;
}

// Labels with the decimal point, whatever separator the document was written with.
std::string WithPoints(std::string document) {
    for (std::size_t at = document.find("<label>"); at != std::string::npos;
         at = document.find("<label>", at + 1)) {
        const std::size_t end = document.find("</label>", at);
        for (std::size_t k = at; k < end; ++k)
            if (document[k] == ',') document[k] = '.';
    }
    return document;
}

// The three commands of the README's first section but the viewer: the same graph in both
// locales.
TEST(SimsPipelineTest, FromRatingsToAGraphInEitherLocale) {
    std::string graphs[2];
    const struct {
        const char* Locale;
        char Separator;
        const char* Threshold;
    } runs[] = {{"C", '.', "0.5"}, {"de_DE.UTF-8", ',', "0,5"}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(runs[r].Locale);
        TTempDir folder;
        WriteBytes(folder.Path() / "ratings.csv", Ratings(40, 25, runs[r].Separator));
        const TRunResult sims = TStartedProgram(folder.Path(), {"ratings.csv"}, {}, runs[r].Locale,
                                                ORBITRELLE_SIMS_BINARY)
                                    .Wait();
        ASSERT_EQ(0, sims.ExitStatus) << sims.Stderr;
        EXPECT_EQ("", sims.Stdout);
        const std::string users = ReadBytes(folder.Path() / "ratings.users_sims.csv");
        EXPECT_EQ(runs[r].Separator == ',', users.find(",\"0,") != std::string::npos);

        const TRunResult graph =
            RunProgram(folder.Path(),
                       {"ratings.csv", "ratings.users_sims.csv", "ratings.items_sims.csv",
                        runs[r].Threshold, "10", "show"},
                       runs[r].Locale);
        ASSERT_EQ(0, graph.ExitStatus) << graph.Stderr;
        graphs[r] = WithPoints(ReadBytes(folder.Path() / "ratings.xml"));
        EXPECT_NE(std::string::npos, graphs[r].find("target =\"row_")) << "no edge among users";
    }
    EXPECT_EQ(graphs[0], graphs[1]);
}

// Ratings where every measure has undefined similarities: U4 and I5 without ratings, U6 with two
// equal ones, and users that share one item (U1 and U3). By default orbitrelle takes the files
// to a graph; with --undefined empty it refuses their empty cells, which shows they are there.
TEST(SimsPipelineTest, UndefinedSimilaritiesReachAGraph) {
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv",
               "user,I1,I2,I3,I4,I5\nU1,5,3,4,,\nU2,4,,5,1,\nU3,,2,,4,\nU4,,,,,\n"
               "U5,1,5,2,,\nU6,3,3,,,\n");
    const std::vector<std::string> graph = {
        "ratings.csv", "ratings.users_sims.csv", "ratings.items_sims.csv", "0.5", "10", "show"};
    for (const char* measure : {"cosine", "pearson", "jaccard"}) {
        SCOPED_TRACE(measure);
        const TRunResult sims =
            TStartedProgram(folder.Path(), {"ratings.csv", "--measure", measure}, {}, "C",
                            ORBITRELLE_SIMS_BINARY)
                .Wait();
        ASSERT_EQ(0, sims.ExitStatus) << sims.Stderr;
        const TRunResult zero = RunProgram(folder.Path(), graph);
        EXPECT_EQ(0, zero.ExitStatus) << zero.Stderr;
        EXPECT_NE(std::string::npos, ReadBytes(folder.Path() / "ratings.xml").find("<edge"));

        const TRunResult emptySims =
            TStartedProgram(folder.Path(),
                            {"ratings.csv", "--measure", measure, "--undefined", "empty"}, {}, "C",
                            ORBITRELLE_SIMS_BINARY)
                .Wait();
        ASSERT_EQ(0, emptySims.ExitStatus) << emptySims.Stderr;
        const TRunResult empty = RunProgram(folder.Path(), graph);
        EXPECT_EQ(2, empty.ExitStatus);
        EXPECT_TRUE(LastLine(empty.Stderr).ends_with(": The cell's value is unavailable.\n"))
            << empty.Stderr;
    }
}

TEST(SimsPipelineTest, UsageOnAWrongCommandLine) {
    TTempDir folder;
    const TRunResult usage =
        TStartedProgram(folder.Path(), {}, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
    EXPECT_EQ(1, usage.ExitStatus);
    EXPECT_NE(std::string::npos, usage.Stderr.find("\norbitrelle-sims sourcedata [--measure"));
}

// The help on the standard output, and an error when that cannot be written: a closed pipe.
TEST(SimsPipelineTest, HelpOnTheStandardOutput) {
    TTempDir folder;
    const TRunResult help =
        TStartedProgram(folder.Path(), {"--help"}, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
    EXPECT_EQ(0, help.ExitStatus);
    EXPECT_EQ("", help.Stderr);
    EXPECT_TRUE(help.Stdout.starts_with("orbitrelle-sims sourcedata [--measure")) << help.Stdout;

    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    close(ends[0]);
    const TRunResult closed = TStartedProgram(folder.Path(), {"--version"}, {.Stdout = ends[1]},
                                              "C", ORBITRELLE_SIMS_BINARY)
                                  .Wait();
    close(ends[1]);
    EXPECT_EQ(2, closed.ExitStatus);
    EXPECT_EQ("Error: cannot write the standard output: Broken pipe\n", closed.Stderr);
}

// What is no rating list, given as one, and a rating list given as a users x items matrix: one
// error line that says where, status 2, and the folder as it was, earlier outputs included.
TEST(SimsListTest, RefusesWhatDoesNotFitTheForm) {
    using std::string_view_literals::operator""sv;
    const std::vector<std::string> lists = {"ratings.csv", "--lists", "--top", "5"};
    static const struct {
        const char* Name;
        std::string Ratings;
        std::vector<std::string> Arguments;
        const char* Error;
    } cases[] = {
        {"NotANumber", "userId,movieId,rating\n1,31,2.5\n1,29,high\n", lists,
         "Error: ratings.csv:3: Field 3 (the value) \"high\" is not a number.\n"},
        {"MissingField", "1::31::2.5::1\n2::31\n", lists,
         "Error: ratings.csv:2: The line has 2 fields, but a rating needs three: user, item and "
         "value.\n"},
        {"RepeatedPair", "1\t31\t2.5\n2\t31\t3\n1\t31\t4\n", lists,
         "Error: ratings.csv:3: The pair of user \"1\" and item \"31\" stands on line 1 "
         "already.\n"},
        {"Empty", "", lists, "Error: ratings.csv: The file holds no rating.\n"},
        {"Nul", std::string("1,31,2.5\n1,2\0\n"sv), lists,
         "Error: ratings.csv:2: The line holds a NUL byte.\n"},
        {"DenseMatrixAsList", "user,I1,I2,I3\nU1,3,4,\nU2,,3,4\n", lists,
         "Error: ratings.csv:3: Field 2 (the item) is empty: a rating list names a user, an item "
         "and a value on every line.\n"},
        {"ListAsDenseMatrix",
         "userId,movieId,rating\n1,31,2.5\n1,29,3\n",
         {"ratings.csv"},
         "Error: ratings.csv:3: The row named \"1\" was already existing.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir folder;
        WriteBytes(folder.Path() / "ratings.csv", c.Ratings);
        WriteBytes(folder.Path() / "ratings.users_top.csv", "earlier users\n");
        WriteBytes(folder.Path() / "ratings.items_sims.csv", "earlier items\n");
        const TSnapshot before = Snapshot(folder.Path());
        const TRunResult result =
            TStartedProgram(folder.Path(), c.Arguments, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
        EXPECT_EQ(2, result.ExitStatus);
        EXPECT_EQ(c.Error, LastLine(result.Stderr));
        EXPECT_EQ(before, Snapshot(folder.Path()));
    }
}

// Named so that the ThreadSanitizer stage, whose shadow memory leaves no room under the limit,
// leaves it out with the main program's.
TEST(SimsOutOfMemoryTest, NamesTheFileBeingLoadedAsTheMainProgramDoes) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv", std::string(std::size_t{64} << 20, ','));
    const TLimits limits{.AddressSpace = rlim_t{48} << 20};
    const TRunResult sims =
        TStartedProgram(folder.Path(), {"ratings.csv"}, limits, "C", ORBITRELLE_SIMS_BINARY).Wait();
    EXPECT_EQ(2, sims.ExitStatus);
    EXPECT_EQ("Error: Not enough memory to load file \"ratings.csv\" (67108864 bytes).\n",
              LastLine(sims.Stderr));
    const TRunResult main = RunProgramWithLimits(
        folder.Path(), {"ratings.csv", "users.csv", "items.csv", "0.5", "0", "show"}, limits);
    EXPECT_EQ(LastLine(main.Stderr), LastLine(sims.Stderr));
    const TRunResult list = TStartedProgram(folder.Path(), {"ratings.csv", "--lists", "--top", "3"},
                                            limits, "C", ORBITRELLE_SIMS_BINARY)
                                .Wait();
    EXPECT_EQ(LastLine(main.Stderr), LastLine(list.Stderr));
    EXPECT_EQ(1u, Snapshot(folder.Path()).size());
}

// A rating list of users x items, about a fifth rated, one user's ratings after another.
std::string RatingList(int users, int items) {
    std::mt19937 random(4);
    std::string text = "userId,movieId,rating\n";
    for (int u = 1; u <= users; ++u) {
        for (int k = 1; k <= items; ++k) {
            if (random() % 5 != 0) continue;
            text += std::to_string(u) + "," + std::to_string(k) + "," +
                    std::to_string(1 + random() % 5) + "\n";
        }
    }
    return text;
}

// Stopped while it computes and writes, the run leaves the earlier files as they were and
// nothing else: the matrices from a matrix, the top lists from a rating list.
TEST(SimsPipelineTest, InterruptedLeavesTheEarlierFiles) {
    const struct {
        std::string Ratings;
        std::vector<std::string> Arguments;
        const char* Users;
        const char* Items;
    } forms[] = {
        {Ratings(1500, 1500, '.'),
         {"ratings.csv"},
         "ratings.users_sims.csv",
         "ratings.items_sims.csv"},
        {RatingList(6000, 2000),
         {"ratings.csv", "--lists", "--top", "20"},
         "ratings.users_top.csv",
         "ratings.items_top.csv"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Users);
        TTempDir folder;
        WriteBytes(folder.Path() / "ratings.csv", form.Ratings);
        int interrupted = 0;
        for (const int signal : {SIGTERM, SIGINT}) {
            WriteBytes(folder.Path() / form.Users, "earlier users\n");
            WriteBytes(folder.Path() / form.Items, "earlier items\n");
            const TSnapshot before = Snapshot(folder.Path());
            TStartedProgram program(folder.Path(), form.Arguments, {}, "C", ORBITRELLE_SIMS_BINARY);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (program.Stderr().find("(2/4)") == std::string::npos) {
                if (std::chrono::steady_clock::now() > deadline)
                    throw std::runtime_error("no step 2");
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            program.Signal(signal);
            const TRunResult result = program.Wait();
            if (result.ExitStatus == 0) continue;  // ended before the signal came
            ++interrupted;
            EXPECT_EQ(128 + signal, result.ExitStatus);
            EXPECT_EQ("Error: interrupted\n", LastLine(result.Stderr));
            EXPECT_EQ(before, Snapshot(folder.Path()));
        }
        EXPECT_GT(interrupted, 0) << "every run ended before the signal";
    }
}

// Matrices that cannot fit the free space of their folder are refused before anything is
// written: one user with enough items that the items' matrix, at two bytes a cell, outgrows the
// disk. (The file size limit stops a run that would start anyway long before the disk fills.)
TEST(SimsPipelineTest, RefusesMatricesThatCannotFitBeforeWriting) {
    TTempDir folder;
    struct statvfs space {};
    ASSERT_EQ(0, statvfs(folder.Path().c_str(), &space));
    const double free = static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize);
    const int items = static_cast<int>(std::sqrt(free / 2) * 1.1) + 10;
    std::string ratings = "user";
    for (int k = 1; k <= items; ++k) ratings += ",I" + std::to_string(k);
    ratings += "\nU1";
    for (int k = 1; k <= items; ++k) ratings += ",1";
    WriteBytes(folder.Path() / "ratings.csv", ratings + "\n");
    const TSnapshot before = Snapshot(folder.Path());

    const TRunResult result =
        TStartedProgram(folder.Path(), {"ratings.csv"}, {.FileSize = rlim_t{64} << 20}, "C",
                        ORBITRELLE_SIMS_BINARY)
            .Wait();
    EXPECT_EQ(2, result.ExitStatus);
    const std::string need = std::to_string(2 * (std::uint64_t{1} + 1) +
                                            std::uint64_t(items) * (2 * std::uint64_t(items) + 2));
    EXPECT_THAT(std::string(LastLine(result.Stderr)),
                ::testing::MatchesRegex(
                    "Error: The similarity files need at least [0-9.]+ [MG]B \\(" + need +
                    " bytes\\), but the folder of \"ratings.items_sims.csv\" "
                    "has [0-9.]+ [MG]B free; --top K writes only the K most "
                    "similar of each user and item.\n"));
    EXPECT_EQ(std::string::npos, result.Stderr.find("(2/4)")) << result.Stderr;
    EXPECT_EQ(before, Snapshot(folder.Path()));
}

// The users' and items' similarity files that a whole run makes of the ratings.
std::pair<std::string, std::string> SimilarityFilesOf(const std::string& ratings) {
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv", ratings);
    const TRunResult result =
        TStartedProgram(folder.Path(), {"ratings.csv"}, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
    if (result.ExitStatus != 0) throw std::runtime_error("the run failed: " + result.Stderr);
    return {ReadBytes(folder.Path() / "ratings.users_sims.csv"),
            ReadBytes(folder.Path() / "ratings.items_sims.csv")};
}

// The ratings of the pair tests, beside earlier similarity files that a run would replace.
void WriteRatingsBesideEarlierFiles(const fs::path& folder) {
    WriteBytes(folder / "ratings.csv", Ratings(40, 30, '.'));
    WriteBytes(folder / "ratings.users_sims.csv", "earlier users\n");
    WriteBytes(folder / "ratings.items_sims.csv", "earlier items\n");
}

// SIGTERM sent as the users' file takes its name, with a moment to act before the items' file
// takes its own: the two files are both old or both new, never one of each, whether the files
// are named from nothing or from a temporary name.
TEST(SimsPipelineTest, ASignalBetweenTheTwoRenamesSplitsNoPair) {
    const auto [newUsers, newItems] = SimilarityFilesOf(Ratings(40, 30, '.'));

    for (const std::string preload : {ORBITRELLE_SIGNAL_ON_RENAME, ORBITRELLE_SIGNAL_ON_RENAME
                                      ":" ORBITRELLE_NO_UNNAMED_FILES}) {
        SCOPED_TRACE(preload);
        TTempDir folder;
        WriteRatingsBesideEarlierFiles(folder.Path());
        const TLimits limits = {.Environment = {"LD_PRELOAD=" + preload,
                                                "ORBITRELLE_SIGNAL_ON_RENAME=users_sims.csv",
                                                "ASAN_OPTIONS=verify_asan_link_order=0"}};
        const TRunResult result =
            TStartedProgram(folder.Path(), {"ratings.csv"}, limits, "C", ORBITRELLE_SIMS_BINARY)
                .Wait();
        EXPECT_EQ(128 + SIGTERM, result.ExitStatus) << result.Stderr;
        const std::string users = ReadBytes(folder.Path() / "ratings.users_sims.csv");
        const std::string items = ReadBytes(folder.Path() / "ratings.items_sims.csv");
        EXPECT_TRUE((users == newUsers && items == newItems) ||
                    (users == "earlier users\n" && items == "earlier items\n"))
            << "users' file " << (users == newUsers ? "new" : "old") << ", items' file "
            << (items == newItems ? "new" : "old");
        EXPECT_EQ(3,
                  std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()));
    }
}

// SIGKILL as the users' file takes its name leaves it new and the items' file old; the next run
// puts both back as they were before anything else, even one that then fails at once, and a
// whole run then makes both new, leaving nothing beside them.
TEST(SimsPipelineTest, APairThatAKillSplitIsPutBackByTheNextRun) {
    const auto [newUsers, newItems] = SimilarityFilesOf(Ratings(40, 30, '.'));
    const auto run = [](const fs::path& folder, const std::vector<std::string>& arguments,
                        const TLimits& limits = {}) {
        return TStartedProgram(folder, arguments, limits, "C", ORBITRELLE_SIMS_BINARY).Wait();
    };

    for (const std::string preload : {ORBITRELLE_SIGNAL_ON_RENAME, ORBITRELLE_SIGNAL_ON_RENAME
                                      ":" ORBITRELLE_NO_UNNAMED_FILES}) {
        SCOPED_TRACE(preload);
        TTempDir folder;
        WriteRatingsBesideEarlierFiles(folder.Path());
        const TSnapshot before = Snapshot(folder.Path());
        const TLimits kill = {.Environment = {"LD_PRELOAD=" + preload,
                                              "ORBITRELLE_SIGNAL_ON_RENAME=users_sims.csv",
                                              "ORBITRELLE_SIGNAL_ON_RENAME_SIGNAL=9",
                                              "ASAN_OPTIONS=verify_asan_link_order=0"}};
        EXPECT_EQ(128 + SIGKILL, run(folder.Path(), {"ratings.csv"}, kill).ExitStatus);
        ASSERT_EQ(newUsers, ReadBytes(folder.Path() / "ratings.users_sims.csv"));
        ASSERT_EQ("earlier items\n", ReadBytes(folder.Path() / "ratings.items_sims.csv"));

        const TRunResult failed =
            run(folder.Path(), {"missing.csv", "--users", "ratings.users_sims.csv", "--items",
                                "ratings.items_sims.csv"});
        EXPECT_EQ(2, failed.ExitStatus) << failed.Stderr;
        EXPECT_EQ(before, Snapshot(folder.Path()));

        EXPECT_EQ(0, run(folder.Path(), {"ratings.csv"}).ExitStatus);
        EXPECT_EQ(newUsers, ReadBytes(folder.Path() / "ratings.users_sims.csv"));
        EXPECT_EQ(newItems, ReadBytes(folder.Path() / "ratings.items_sims.csv"));
        EXPECT_EQ(3,
                  std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()));
    }
}

// Two runs on one pair of outputs from different ratings: the first pauses once its users' file
// has its name, long enough for the second to write both of its files in between, were it not
// for the pair's lock. The second waits, so both files are the second run's.
TEST(SimsPipelineTest, TwoRunsOnOnePairLeaveBothFilesOfOne) {
    const std::vector<std::string> outputs = {"--users", "users.csv", "--items", "items.csv"};
    const auto arguments = [&](const std::string& source) {
        std::vector<std::string> all = {source};
        all.insert(all.end(), outputs.begin(), outputs.end());
        return all;
    };
    TTempDir folder;
    WriteBytes(folder.Path() / "a.csv", Ratings(40, 30, '.'));
    WriteBytes(folder.Path() / "b.csv", Ratings(25, 20, '.'));
    // Earlier files, so that the new ones take their names by renaming.
    WriteBytes(folder.Path() / "users.csv", "earlier users\n");
    WriteBytes(folder.Path() / "items.csv", "earlier items\n");
    TTempDir reference;
    WriteBytes(reference.Path() / "b.csv", Ratings(25, 20, '.'));
    ASSERT_EQ(0,
              TStartedProgram(reference.Path(), arguments("b.csv"), {}, "C", ORBITRELLE_SIMS_BINARY)
                  .Wait()
                  .ExitStatus);

    const TLimits pause = {.Environment = {"LD_PRELOAD=" ORBITRELLE_SIGNAL_ON_RENAME,
                                           "ORBITRELLE_SIGNAL_ON_RENAME=users.csv",
                                           "ORBITRELLE_SIGNAL_ON_RENAME_SIGNAL=0",
                                           "ORBITRELLE_PAUSE_ON_RENAME=1500",
                                           "ASAN_OPTIONS=verify_asan_link_order=0"}};
    TStartedProgram first(folder.Path(), arguments("a.csv"), pause, "C", ORBITRELLE_SIMS_BINARY);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(folder.Path() / "users.csv.pair-commit")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first run commits nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const TRunResult second =
        TStartedProgram(folder.Path(), arguments("b.csv"), {}, "C", ORBITRELLE_SIMS_BINARY).Wait();
    EXPECT_EQ(0, second.ExitStatus) << second.Stderr;
    EXPECT_EQ(0, first.Wait().ExitStatus);
    EXPECT_EQ(ReadBytes(reference.Path() / "users.csv"), ReadBytes(folder.Path() / "users.csv"));
    EXPECT_EQ(ReadBytes(reference.Path() / "items.csv"), ReadBytes(folder.Path() / "items.csv"));
    EXPECT_FALSE(fs::exists(folder.Path() / "users.csv.pair-commit"));
}

// The items' file cannot take its name once the users' file has taken its own (its path became
// a folder meanwhile, which stops root too): the run fails saying so, and the users' file is
// what it was, or is not there when it was not before; nothing else is left.
TEST(SimsPipelineTest, AFailedSecondNamingGivesTheFirstFileBack) {
    for (const std::string preload : {ORBITRELLE_DIRECTORY_ON_NAMING, ORBITRELLE_DIRECTORY_ON_NAMING
                                      ":" ORBITRELLE_NO_UNNAMED_FILES}) {
        for (const bool usersEarlier : {true, false}) {
            SCOPED_TRACE(preload + (usersEarlier ? ", users' file there" : ", no users' file"));
            TTempDir folder;
            WriteBytes(folder.Path() / "ratings.csv", Ratings(20, 15, '.'));
            if (usersEarlier)
                WriteBytes(folder.Path() / "ratings.users_sims.csv", "earlier users\n");
            WriteBytes(folder.Path() / "ratings.items_sims.csv", "earlier items\n");
            TSnapshot expected = Snapshot(folder.Path());
            expected.erase("ratings.items_sims.csv");
            expected["ratings.items_sims.csv/"] = "";
            expected["ratings.items_sims.csv/inside"] = "";
            const TLimits limits = {
                .Environment = {"LD_PRELOAD=" + preload,
                                "ORBITRELLE_DIRECTORY_AFTER=users_sims.csv",
                                "ORBITRELLE_DIRECTORY_AT=ratings.items_sims.csv",
                                "ASAN_OPTIONS=verify_asan_link_order=0"}};
            const TRunResult result =
                TStartedProgram(folder.Path(), {"ratings.csv"}, limits, "C", ORBITRELLE_SIMS_BINARY)
                    .Wait();
            EXPECT_EQ(2, result.ExitStatus) << result.Stderr;
            EXPECT_EQ("Error: Cannot create file \"ratings.items_sims.csv\": Is a directory.\n",
                      LastLine(result.Stderr));
            EXPECT_EQ(expected, Snapshot(folder.Path()));
        }
    }
}

// The source data the main program refuses: orbitrelle-sims refuses it with the same last line
// and leaves the folder as it was. Without a source, the file is not there; with a directory,
// the source data path is one.
TEST(SimsSourceDataTest, RefusedAsTheMainProgramRefusesIt) {
    static const struct {
        const char* Name;
        std::string Source;
        bool Directory = false;
    } cases[] = {
        {"Missing", ""},
        {"Directory", "", true},
        {"BinaryGarbage", Bytes1To255()},
        {"RowNamesDifferingOnlyInCase", Replace(kSource, "U2,", "u1,")},
        {"ColumnNamesDifferingOnlyInCase", Replace(kSource, "user,I1,I2", "user,I1,i1")},
        {"EmptyRowNamesTwice", kSource + "\n\n"},
        {"ValueBeyondTheLastColumn", Replace(kSource, "U2,,1,", "U2,,1,,5")},
        {"LineOf50MBWithAValueAtItsEnd",
         Replace(kSource, "U2,,1,", "U2,,1," + std::string(50 << 20, ',') + "1")},
        {"NulByte", Replace(kSource, "U2,,1,", std::string("U2,,1\0,", 7))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempDir folder;
        WriteBytes(folder.Path() / "users.csv", kUsers);
        WriteBytes(folder.Path() / "items.csv", kItems);
        if (c.Directory)
            fs::create_directory(folder.Path() / "ratings.csv");
        else if (!c.Source.empty())
            WriteBytes(folder.Path() / "ratings.csv", c.Source);
        const TSnapshot before = Snapshot(folder.Path());
        const TRunResult main = RunProgram(
            folder.Path(), {"ratings.csv", "users.csv", "items.csv", "0.5", "0", "show"});
        EXPECT_EQ(2, main.ExitStatus) << main.Stderr;
        ASSERT_EQ(before, Snapshot(folder.Path()));

        const TRunResult sims =
            TStartedProgram(folder.Path(), {"ratings.csv"}, {}, "C", ORBITRELLE_SIMS_BINARY).Wait();

        EXPECT_EQ(2, sims.ExitStatus) << sims.Stderr;
        EXPECT_EQ(LastLine(main.Stderr), LastLine(sims.Stderr));
        EXPECT_EQ(before, Snapshot(folder.Path()));
    }
}

}  // namespace
}  // namespace orbitrelle::e2e
