/*
 * Runs the whole similarity program inside the test process, with an argument vector and two
 * consoles that write to strings, and checks the exit status, the console text and the files left
 * behind. The tests work in a temporary folder made current, so relative names such as ratings.csv
 * resolve there. Expected similarities are either literal texts for a three-user example or come
 * from FastMatrix, to be compared with what the main program's loader reads back. The refusal and
 * failure tests compare the folder's contents before and after a run.
 */
#include "sims/RunSims.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/Locale.h"
#include "similarity/LoadSimilarityTable.h"
#include "sims/SimsTesting.h"
#include "sims/TRatings.h"
#include "table/TZytoPrimitiveTable.h"
#include "testing/FolderFiles.h"
#include "testing/SourceData.h"
#include "testing/TTempDir.h"
#include "testing/TextOf.h"

namespace orbitrelle {
namespace {

namespace fs = std::filesystem;
using sims_testing::FastMatrix;
using sims_testing::TGrid;

using testing_support::kSource;
using testing_support::ReadBytes;
using testing_support::Replace;
using testing_support::Snapshot;
using testing_support::WriteBytes;

// The text after the start block, whose banner names the test program.
std::string AfterStartBlock(const std::string& console) {
    // Ends with the line break so that it matches once per rule line, at its end, however long the
    // line is.
    const std::string_view rule = "=====\n";
    // The search for the second rule starts behind the first. Without any rule the inner find
    // gives npos, the sum wraps round to 5, and the outer find fails as well, so the whole text is
    // returned.
    const std::size_t second = console.find(rule, console.find(rule) + rule.size());
    // The extra 1 skips the line break of the blank line that follows the start block.
    return second == std::string::npos ? console : console.substr(second + rule.size() + 1);
}

using testing_support::LastLine;

// What one run leaves in memory: status 0 for done, 1 for usage and 2 for an error, with the two
// output streams kept apart so that a test can check that one of them stayed empty.
struct TResult {
    int Status;
    std::string Console;
    std::string Output;  // the standard output
};

// Each test in a fresh folder of its own, made the working folder, as a user runs the programs.
class RunSimsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Remembered before the change, since the working folder belongs to the whole process and
        // later tests would inherit it.
        FPrevious = fs::current_path();
        fs::current_path(FDir);
    }
    // Leaves the temporary folder before the fixture's members, FFolder among them, are destroyed.
    void TearDown() override { fs::current_path(FPrevious); }

    // Every call starts with empty strings, so a second run in one test does not see the first
    // one's text.
    static TResult Sims(const std::vector<std::string>& arguments) {
        TResult result;
        TConsole console(&result.Console);
        TConsole output(&result.Output);
        result.Status = RunSims(arguments, console, output);
        return result;
    }

    testing_support::TTempDir FFolder{"orbitrelle-sims"};
    // Initialised from FFolder, which must therefore stay declared above it.
    fs::path FDir = FFolder.Path();
    fs::path FPrevious;
};

// Ratings whose user vectors are (3,4,-), (-,3,4) and (4,3,-): each has length 5, which keeps the
// users' cosines exact two-digit decimals.
constexpr std::string_view kExample = "user,I1,I2,I3\nU1,3,4,\nU2,,3,4\nU3,4,3,\n";

TEST_F(RunSimsTest, WritesBothFilesBesideTheSourceData) {
    WriteBytes("ratings.csv", kExample);
    const TResult result = Sims({"ratings.csv"});
    EXPECT_EQ(0, result.Status) << result.Console;
    // The six backspaces go back over " 0.00%", so that the percentage is rewritten in place on a
    // terminal.
    EXPECT_EQ(
        "(1/4) Loading the following file.\n"
        "  \"ratings.csv\"\n"
        "    ..... completed.\n"
        "\n"
        "(2/4) Computing the users' similarities:  0.00%\b\b\b\b\b\b100.00%\n"
        "(3/4) Computing the items' similarities:  0.00%\b\b\b\b\b\b100.00%\n"
        "\n"
        "(4/4) Saving the following files.\n"
        "  \"ratings.users_sims.csv\"\n"
        "  \"ratings.items_sims.csv\"\n"
        "    ..... completed.\n"
        "\n"
        "Orbitrelle-sims successfully completed the similarity matrices.\n"
        "\n"
        "======================================================================\n",
        AfterStartBlock(result.Console));
    // The cosine divides by the lengths over all of a user's ratings, not just the shared ones: U1
    // and U2 share only I2, giving 4*3/(5*5) = 0.48; U1 and U3 give (3*4+4*3)/25 = 0.96, and U2
    // and U3 give 3*3/25 = 0.36.
    EXPECT_EQ(
        "users' similarities by cosine, from ratings.csv\r\n"
        "(no similarity defined: 0)\r\n"
        "user,U1,U2,U3\r\n"
        "U1,1,0.48,0.96\r\n"
        "U2,0.48,1,0.36\r\n"
        "U3,0.96,0.36,1\r\n"
        "end of the users' similarities\r\n"
        "\r\n",
        ReadBytes("ratings.users_sims.csv"));
}

// The options in any order; pearson leaves I3, rated once, without similarities: 0 by default,
// its own included, or empty cells.
TEST_F(RunSimsTest, WritesWhatTheOptionsAskFor) {
    WriteBytes("ratings.csv", kExample);
    // Jaccard compares the sets of raters: I1 has U1 and U3, I2 has all three, so 2/3 = 0.67. The
    // pearson value fits deviations from each item's mean over all its ratings, summed over the
    // shared raters: I1 gives -0.5 and 0.5, I2 gives 2/3 and -1/3, so -0.5/sqrt(0.5*5/9) =
    // -0.948683. I3's one rating deviates by 0, which leaves 0/0 even against itself.
    static const struct {
        std::vector<std::string> Arguments;
        const char* Items;
    } cases[] = {
        {{"--measure", "jaccard", "ratings.csv", "--digits", "2", "--users", "u.csv"},
         "items' similarities by jaccard, from ratings.csv\r\n"
         "(no similarity defined: 0)\r\n"
         "item,I1,I2,I3\r\n"
         "I1,1,0.67,0\r\n"
         "I2,0.67,1,0.33\r\n"
         "I3,0,0.33,1\r\n"},
        {{"ratings.csv", "--measure", "pearson", "--digits", "6"},
         "items' similarities by pearson, from ratings.csv\r\n"
         "(no similarity defined: 0)\r\n"
         "item,I1,I2,I3\r\n"
         "I1,1,-0.948683,0\r\n"
         "I2,-0.948683,1,0\r\n"
         "I3,0,0,0\r\n"},
        {{"ratings.csv", "--undefined", "empty", "--measure", "pearson", "--digits", "6"},
         "items' similarities by pearson, from ratings.csv\r\n"
         "(an empty cell: no similarity defined)\r\n"
         "item,I1,I2,I3\r\n"
         "I1,1,-0.948683,\r\n"
         "I2,-0.948683,1,\r\n"
         "I3,,,\r\n"},
    };
    for (const auto& c : cases) {
        const TResult result = Sims(c.Arguments);
        EXPECT_EQ(0, result.Status) << result.Console;
        // The items' file keeps its default name in each case, also in the first, which names only
        // the users' file; each run replaces the file of the one before.
        EXPECT_EQ(std::string(c.Items) + "end of the items' similarities\r\n\r\n",
                  ReadBytes("ratings.items_sims.csv"));
    }
    EXPECT_TRUE(fs::exists("u.csv"));
}

// Users with names that need quotes, a user without ratings, an item rated once.
TGrid RoundTripGrid(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-2.0, 5.0);
    std::bernoulli_distribution rated(0.5);
    TGrid grid(9, std::vector<std::optional<double>>(7));
    // Both loops start at 1: user 0 stays without ratings, and item 0 is left empty for the single
    // rating given below. The others are rated with an even chance.
    for (std::size_t u = 1; u < grid.size(); ++u)
        for (std::size_t k = 1; k < 7; ++k)
            if (rated(random)) grid[u][k] = value(random);
    // One rating gives item 0 a defined cosine with itself but no pearson, so both kinds of
    // undefined similarity occur: no ratings at all, and no variation.
    grid[3][0] = 2.0;
    return grid;
}

// Swaps the header for one with a double-quoted name and a single-quoted one holding a comma,
// seven items in all to match the grid's columns. The first two characters after the old header
// are the first user's name, which becomes "U 0" in quotes.
std::string NamedSource(const TGrid& grid, char separator) {
    std::string text = "user,\"Item A\",'b,c',I2,I3,I4,I5,I6\n";
    std::string source = sims_testing::SourceText(grid, separator);
    source.erase(0, source.find('\n') + 1);
    return text + source.replace(0, 2, "\"U 0\"");
}

// The main program's loading of each file written finds the names of the source data and the
// values computed, to the last bit (or to the digits asked for), and where the similarity is
// undefined 0 or, with --undefined empty, empty cells. Run again under a comma-decimal locale.
TEST_F(RunSimsTest, TheMainProgramReadsWhatItWrites) {
    const char separator = DecimalSeparator();
    const char* const locale = std::getenv("LC_ALL");
    // Under a German locale that is not installed the separator would stay a point, and the comma
    // cases would pass without being tried; this makes that a failure instead.
    if (locale != nullptr && std::string_view(locale).starts_with("de_DE")) {
        ASSERT_EQ(',', separator) << "the locale " << locale << " is not installed (tools/setup)";
    }
    const TGrid grid = RoundTripGrid(7);
    WriteBytes("ratings.csv", NamedSource(grid, separator));
    // The expected names and values come from the same file the program reads, so a difference
    // found below arises in computing, writing or loading the similarities and not in the source.
    TStringList lines;
    lines.LoadFromFile("ratings.csv");
    const TRatings ratings(lines);
    // The digits "0" are the test's own mark for leaving --digits out; the program itself refuses
    // 0.
    static const struct {
        const char* Digits;
        TUndefined Undefined;
    } styles[] = {{"0", TUndefined::Zero},
                  {"4", TUndefined::Zero},
                  {"0", TUndefined::Empty},
                  {"4", TUndefined::Empty}};
    for (const char* measure : {"cosine", "pearson", "jaccard"}) {
        for (const auto& [digits, undefined] : styles) {
            const std::string undefinedName(UndefinedName(undefined));
            SCOPED_TRACE(std::string(measure) + " digits " + digits + " " + undefinedName);
            std::vector<std::string> arguments = {"ratings.csv", "--measure", measure,
                                                  "--undefined", undefinedName};
            if (std::string_view(digits) != "0")
                arguments.insert(arguments.end(), {"--digits", digits});
            const TResult result = Sims(arguments);
            ASSERT_EQ(0, result.Status) << result.Console;
            // The first letter is enough to tell the three measures apart.
            const TMeasure m = measure[0] == 'c'   ? TMeasure::Cosine
                               : measure[0] == 'p' ? TMeasure::Pearson
                                                   : TMeasure::Jaccard;
            // The two views of the ratings change places: users are compared over items, and items
            // over users.
            const struct {
                const char* File;
                const THashedStringList& Names;
                std::vector<std::vector<double>> Values;
            } files[] = {
                {"ratings.users_sims.csv", ratings.Users(),
                 FastMatrix(m, undefined, ratings.ByItem(), ratings.ByUser())},
                {"ratings.items_sims.csv", ratings.Items(),
                 FastMatrix(m, undefined, ratings.ByUser(), ratings.ByItem())},
            };
            for (const auto& file : files) {
                const std::unique_ptr<TZytoPrimitiveTable> table =
                    LoadSimilarityTable(file.File, 0);
                // Asserted, not just expected, because the loops below index the table by the
                // expected counts.
                ASSERT_EQ(file.Names.Count(), table->GetRowCount());
                ASSERT_EQ(file.Names.Count(), table->GetColumnCount());
                for (int i = 0; i < file.Names.Count(); ++i) {
                    EXPECT_EQ(file.Names[i], table->GetRowNames()[i]);
                    EXPECT_EQ(file.Names[i], table->GetColumnNames()[i]);
                    for (int j = 0; j < file.Names.Count(); ++j) {
                        const double expected =
                            file.Values[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                        // NaN marks an undefined similarity that was asked to be an empty cell.
                        // With zero asked for, the cell must be present and hold 0, which the
                        // checks below cover.
                        if (std::isnan(expected)) {
                            EXPECT_FALSE(table->IsAvailable(i, j)) << i << "," << j;
                            continue;
                        }
                        ASSERT_TRUE(table->IsAvailable(i, j)) << i << "," << j;
                        // Without --digits the shortest text that reads back as the same number is
                        // written, so plain equality is required.
                        if (std::string_view(digits) == "0") {
                            EXPECT_EQ(expected, table->GetValue(i, j)) << i << "," << j;
                        } else {
                            // Rounding to four significant digits moves a value by at most half a
                            // unit of the fourth, which is never more than 5e-4 of the value:
                            // 0.12346 becomes 0.1235, off by 0.00004 where 0.00006 is allowed. An
                            // expected 0 must come back exactly.
                            EXPECT_NEAR(expected, table->GetValue(i, j), 5e-4 * std::fabs(expected))
                                << i << "," << j;
                        }
                    }
                }
            }
            // With a decimal comma the numbers must hold no point and must be quoted, since the
            // comma also separates the cells.
            if (separator == ',') {
                const std::string text = ReadBytes("ratings.users_sims.csv");
                // Starts at the first user's row: the line break before the name rules out the
                // header row, and the caption, left out too, has a point in the file name.
                const std::string rows = text.substr(text.find("\r\n\"U 0\""));
                EXPECT_EQ(std::string::npos, rows.find('.')) << rows;
                EXPECT_NE(std::string::npos, rows.find(",\"")) << rows;
            }
        }
    }
}

// Puts text in place of U1's rating of I1, which is 1 in kSource.
std::string SourceCell(std::string_view text) {
    return Replace(kSource, "U1,1,", "U1," + std::string(text) + ",");
}

// Source data that only looks bad gives the files its clean equivalent gives.
TEST_F(RunSimsTest, ReadsOddSourceDataAsItsCleanEquivalent) {
    using std::string_view_literals::operator""sv;
    // Numbers beyond a double's range, nan, inf and hexadecimal count as an empty cell. A million
    // fives round to the same double as sixteen digits do, and spaces within a number are dropped.
    // Fifty million surplus commas, mixed line ends and a missing last line break change nothing.
    // The last two cases, without users, only have to succeed and repeat themselves.
    static const struct {
        std::string Source;
        std::string Equivalent;
    } cases[] = {
        {SourceCell("1e400"), SourceCell("")},
        {SourceCell("nan"), SourceCell("")},
        {SourceCell("inf"), SourceCell("")},
        {SourceCell("0x10"), SourceCell("")},
        {SourceCell("0." + std::string(1 << 20, '5')), SourceCell("0.5555555555555556")},
        {SourceCell(" 1 . 5 "), SourceCell("1.5")},
        {Replace(kSource, "U2,,1,", "U2,,1," + std::string(50 << 20, ',')), kSource},
        {"user,I1,I2,I3\r\nU1,1,,\r\nU2,,1,\rU3,,1,1", kSource},
        {"", ""},
        {"user,I1,I2,I3\n", "user,I1,I2,I3\n"},
    };
    for (const auto& c : cases) {
        // Cut short, as some of the sources are megabytes long.
        SCOPED_TRACE(c.Source.substr(0, 40));
        // Both versions go under the same name, because the output's caption names the source data
        // and would differ otherwise. The first run's files must be read before the second run
        // replaces them.
        WriteBytes("ratings.csv", c.Equivalent);
        ASSERT_EQ(0, Sims({"ratings.csv"}).Status);
        const std::string users = ReadBytes("ratings.users_sims.csv");
        const std::string items = ReadBytes("ratings.items_sims.csv");
        WriteBytes("ratings.csv", c.Source);
        const TResult result = Sims({"ratings.csv"});
        EXPECT_EQ(0, result.Status) << result.Console;
        EXPECT_EQ(users, ReadBytes("ratings.users_sims.csv"));
        EXPECT_EQ(items, ReadBytes("ratings.items_sims.csv"));
    }
}

// A rating list gives the files its users x items matrix gives when that lists users and items
// in the list's order: the matrices and the top lists, under each measure.
TEST_F(RunSimsTest, ARatingListGivesWhatItsDensePivotGives) {
    // The matrices, then short lists, then lists where 100 exceeds the 11 possible neighbours and
    // only the bound leaves any out.
    static const std::vector<std::string> options[] = {
        {}, {"--top", "2"}, {"--top", "100", "--min", "0"}};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The seed is used both for the 12 by 9 grid and for making the list and its matrix.
        const auto [list, pivot] =
            sims_testing::ListAndPivot(sims_testing::RandomGrid(seed, 12, 9), seed);
        for (const char* measure : {"cosine", "pearson", "jaccard"}) {
            for (const auto& option : options) {
                SCOPED_TRACE(std::string(measure) + " seed " + std::to_string(seed) + " " +
                             (option.empty() ? "" : option[1]));
                std::vector<std::string> arguments = {
                    "ratings.csv", "--measure", measure, "--users", "u.csv", "--items", "i.csv"};
                arguments.insert(arguments.end(), option.begin(), option.end());
                WriteBytes("ratings.csv", pivot);
                ASSERT_EQ(0, Sims(arguments).Status);
                const std::string users = ReadBytes("u.csv");
                const std::string items = ReadBytes("i.csv");
                WriteBytes("ratings.csv", list);
                // Added only for the second run, so that the two command lines differ in nothing
                // else.
                arguments.push_back("--lists");
                const TResult result = Sims(arguments);
                ASSERT_EQ(0, result.Status) << result.Console;
                EXPECT_EQ(users, ReadBytes("u.csv"));
                EXPECT_EQ(items, ReadBytes("i.csv"));
            }
        }
    }
}

// The top lists go beside the source data under names of their own.
TEST_F(RunSimsTest, WritesTopListsBesideTheRatingList) {
    // The same ratings as kExample, in the form with double colons. The extension .dat is replaced
    // in the output names, not added to.
    WriteBytes("ratings.dat", "U1::I1::3\nU1::I2::4\nU2::I2::3\nU2::I3::4\nU3::I1::4\nU3::I2::3\n");
    const TResult result = Sims({"ratings.dat", "--lists", "--top", "1", "--digits", "3"});
    EXPECT_EQ(0, result.Status) << result.Console;
    EXPECT_TRUE(result.Console.ends_with(
        "(4/4) Saving the following files.\n"
        "  \"ratings.users_top.csv\"\n"
        "  \"ratings.items_top.csv\"\n"
        "    ..... completed.\n"
        "\n"
        "Orbitrelle-sims successfully completed the similarity lists.\n"
        "\n"
        "======================================================================\n"))
        << result.Console;
    // U2 is nearer to U1 (0.48) than to U3 (0.36). Three digits are a maximum, so 0.48 is not
    // padded.
    EXPECT_EQ(
        "user,neighbour,similarity:cosine:digits=3\r\nU1,U3,0.96\r\nU2,U1,0.48\r\nU3,U1,0.96\r\n",
        ReadBytes("ratings.users_top.csv"));
    // I1 and I2 share U1 and U3: (3*4+4*3)/(5*sqrt(34)) = 0.823. I3 shares only U2 with I2:
    // 4*3/(4*sqrt(34)) = 0.514, and nobody with I1.
    EXPECT_EQ(
        "item,neighbour,similarity:cosine:digits=3\r\nI1,I2,0.823\r\nI2,I1,0.823\r\nI3,I2,0."
        "514\r\n",
        ReadBytes("ratings.items_top.csv"));
}

// An output that would replace the source data, or both outputs at one path, also through a
// link (one to a file not there yet as well): nothing is written.
TEST_F(RunSimsTest, RefusesToWriteOverTheInputOrOneOutputOverTheOther) {
    // The case of "ratings" clashes with a default name: the items' file is not given and becomes
    // ratings.items_sims.csv, the very name chosen for the users. The last case links to that
    // default name before the file exists, so only following the link can show the clash.
    static const struct {
        std::vector<std::string> Arguments;
        const char* Error;
        const char* LinkTo = nullptr;  // made as link.csv
    } cases[] = {
        {{"ratings.csv", "--users", "ratings.csv"},
         "Error: output file \"ratings.csv\" would overwrite the input file \"ratings.csv\"\n"},
        {{"ratings.csv", "--items", "./ratings.csv"},
         "Error: output file \"./ratings.csv\" would overwrite the input file \"ratings.csv\"\n"},
        {{"ratings.csv", "--users", "sims.csv", "--items", "./sims.csv"},
         "Error: output file \"./sims.csv\" would overwrite the output file \"sims.csv\"\n"},
        {{"ratings", "--users", "ratings.items_sims.csv"},
         "Error: output file \"ratings.items_sims.csv\" would overwrite the output file "
         "\"ratings.items_sims.csv\"\n"},
        {{"ratings.csv", "--users", "link.csv"},
         "Error: output file \"link.csv\" would overwrite the input file \"ratings.csv\"\n",
         "ratings.csv"},
        {{"ratings.csv", "--users", "link.csv"},
         "Error: output file \"ratings.items_sims.csv\" would overwrite the output file "
         "\"link.csv\"\n",
         "ratings.items_sims.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        WriteBytes(c.Arguments[0], kSource);
        // Taken before the link is made and compared after it is removed, so that the link itself
        // does not count as a change.
        const auto before = Snapshot(".");
        if (c.LinkTo != nullptr) fs::create_symlink(c.LinkTo, "link.csv");
        const TResult result = Sims(c.Arguments);
        if (c.LinkTo != nullptr) fs::remove("link.csv");
        EXPECT_EQ(2, result.Status);
        EXPECT_EQ(c.Error, LastLine(result.Console));
        EXPECT_EQ(before, Snapshot("."));
    }
}

// Both files are written in full before either replaces what stands at its path: when the
// items' file fails part way (a file size limit), the users' file, complete by then, is not put
// in place either.
TEST_F(RunSimsTest, AFailedWriteChangesNeitherFile) {
    // U1 rates nothing and U2 rates all 300 items, so the users' matrix is 2 by 2 and tiny, while
    // the items' one needs at least 300*(2*300+2) = 180600 bytes, well over the limit of 65536 set
    // below.
    std::string source = "user";
    for (int k = 0; k < 300; ++k) source += ",I" + std::to_string(k);
    source += "\nU1" + std::string(300, ',') + "\nU2";
    for (int k = 0; k < 300; ++k) source += "," + std::to_string(k % 5 + 1);
    WriteBytes("ratings.csv", source + "\n");
    // Earlier files at both paths show whether a failed run replaces or removes them.
    WriteBytes("ratings.users_sims.csv", "earlier users\n");
    WriteBytes("ratings.items_sims.csv", "earlier items\n");
    const auto before = Snapshot(".");
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // Only the soft limit is lowered; with the hard one kept, the process may raise it again
    // afterwards.
    const rlimit limited{rlim_t{64} << 10, saved.rlim_max};
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the program can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const TResult result = Sims({"ratings.csv"});
    // Limit and signal handling belong to the whole process, so they are put back before the
    // checks, whatever those find.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(2, result.Status);
    EXPECT_EQ("Error: Cannot create file \"ratings.items_sims.csv\": File too large.\n",
              LastLine(result.Console));
    EXPECT_EQ(before, Snapshot("."));
}

TEST_F(RunSimsTest, UsageOnACommandLineThatDoesNotFitIt) {
    WriteBytes("ratings.csv", kSource);
    // In turn: no source data, two of them, an option without its value, one given twice, an
    // unknown one, and options that do not go together. Even --undefined zero, the default, is
    // refused beside --top.
    static const std::vector<std::string> cases[] = {
        {},
        {"ratings.csv", "other.csv"},
        {"ratings.csv", "--measure"},
        {"ratings.csv", "--digits", "3", "--digits", "4"},
        {"ratings.csv", "-h"},
        {"ratings.csv", "--undefined"},
        {"--users", "u.csv"},
        {"ratings.csv", "--lists", "--lists"},
        {"ratings.csv", "--min", "0.5"},
        {"ratings.csv", "--top", "3", "--undefined", "zero"},
    };
    for (const auto& arguments : cases) {
        const TResult result = Sims(arguments);
        EXPECT_EQ(1, result.Status);
        EXPECT_TRUE(
            AfterStartBlock(result.Console).starts_with("orbitrelle-sims sourcedata [--measure"))
            << result.Console;
        // Usage is settled before any step runs, so the folder holds the source data and nothing
        // else.
        EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{"ratings.csv", kSource}}));
        EXPECT_EQ("", result.Output);
    }
}

// Asked for, the help and the version go to the standard output, alone, wherever an option may
// stand; the value of an option is no option.
TEST_F(RunSimsTest, HelpAndVersionOnTheStandardOutput) {
    WriteBytes("ratings.csv", kSource);
    // "extra" would be a second source data file and so a usage error, but --help is answered
    // first. Of --version and --help together, the one that comes first is answered.
    static const struct {
        std::vector<std::string> Arguments;
        const char* Starts;
    } cases[] = {
        {{"--help"}, "orbitrelle-sims sourcedata [--measure"},
        {{"ratings.csv", "--digits", "3", "--help", "extra"}, "orbitrelle-sims sourcedata"},
        {{"--version"}, "Orbitrelle-sims "},
        {{"--version", "--help"}, "Orbitrelle-sims "},
    };
    for (const auto& c : cases) {
        const TResult result = Sims(c.Arguments);
        EXPECT_EQ(0, result.Status);
        EXPECT_EQ("", result.Console);
        EXPECT_TRUE(result.Output.starts_with(c.Starts)) << result.Output;
        EXPECT_TRUE(result.Output.ends_with("\n")) << result.Output;
        // This phrase belongs to the block printed after a usage error, which help that was asked
        // for must not carry.
        EXPECT_EQ(std::string::npos, result.Output.find("did not compute")) << result.Output;
        EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{"ratings.csv", kSource}}));
    }
    // Here --help stands where the value of --users is due, so it is taken as a file name and the
    // run goes ahead.
    const TResult value = Sims({"ratings.csv", "--users", "--help"});
    EXPECT_EQ(0, value.Status) << value.Console;
    EXPECT_TRUE(fs::exists("--help"));
}

TEST_F(RunSimsTest, BadSettingsAreErrors) {
    WriteBytes("ratings.csv", kSource);
    // These command lines fit in form and fail only when their values are converted, hence status
    // 2 and not 1. Names are matched with their case, 0 and 18 lie just outside the range of
    // digits, and signs, spaces and prefixes are refused.
    static const struct {
        std::vector<std::string> Arguments;
        const char* Error;
    } cases[] = {
        {{"ratings.csv", "--measure", "euclid"},
         "Error: measure \"euclid\" is none of cosine, pearson, jaccard\n"},
        {{"ratings.csv", "--measure", "Cosine"},
         "Error: measure \"Cosine\" is none of cosine, pearson, jaccard\n"},
        {{"ratings.csv", "--digits", "0"},
         "Error: digits \"0\" is not a whole number from 1 to 17\n"},
        {{"ratings.csv", "--digits", "18"},
         "Error: digits \"18\" is not a whole number from 1 to 17\n"},
        {{"ratings.csv", "--digits", "2.5"},
         "Error: digits \"2.5\" is not a whole number from 1 to 17\n"},
        {{"ratings.csv", "--undefined", "nan"},
         "Error: undefined \"nan\" is none of zero, empty\n"},
        {{"ratings.csv", "--top", "0"},
         "Error: top \"0\" is not a whole number from 1 to 2147483647\n"},
        {{"ratings.csv", "--top", "1.5"},
         "Error: top \"1.5\" is not a whole number from 1 to 2147483647\n"},
        {{"ratings.csv", "--top", "2", "--min", "high"}, "Error: min \"high\" is not a number\n"},
        // Our options are plain decimal, whatever else the matrices' arguments take.
        {{"ratings.csv", "--top", "0x10"},
         "Error: top \"0x10\" is not a whole number from 1 to 2147483647\n"},
        {{"ratings.csv", "--top", " 5"},
         "Error: top \" 5\" is not a whole number from 1 to 2147483647\n"},
        {{"ratings.csv", "--top", "+5"},
         "Error: top \"+5\" is not a whole number from 1 to 2147483647\n"},
        {{"ratings.csv", "--digits", "$5"},
         "Error: digits \"$5\" is not a whole number from 1 to 17\n"},
        {{"ratings.csv", "--top", "2", "--min", " 0.5"}, "Error: min \" 0.5\" is not a number\n"},
    };
    for (const auto& c : cases) {
        const TResult result = Sims(c.Arguments);
        EXPECT_EQ(2, result.Status);
        EXPECT_EQ(c.Error, LastLine(result.Console));
    }
}

}  // namespace
}  // namespace orbitrelle
