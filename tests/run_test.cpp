// The program on fixture folders: each folder holds the inputs and the expected stderr text,
// and for a run that writes them the expected graph document and page (expected.xml and
// expected.html, saved as ratings.xml and ratings.html beside ratings.csv).

#include <gtest/gtest.h>
#include <locale.h>

#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

struct TRunCase {
    const char* Name;
    const char* Fixture;  // the expected files, and inputs of its own over those of Inputs
    const char* Inputs;   // a folder whose inputs are copied first, or nullptr
    std::vector<std::string> Arguments;
    int ExitStatus;
    const char* Locale = "C";
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const TRunCase& c, std::ostream* out) { *out << c.Name; }

std::vector<std::string> Args(const char* threshold, const char* limit, const char* show) {
    return {"ratings.csv", "users.csv", "items.csv", threshold, limit, show};
}

const TRunCase kGraphCases[] = {
    {"FiveUsersShow", "five_users_show", nullptr, Args("0.45", "0", "show"), 0},
    {"FiveUsersHidden", "five_users_hidden", "five_users_show", Args("0.45", "0", "no"), 0},
    {"NegativeLimitIsNoLimit", "five_users_show", nullptr, Args("0.45", "-1", "show"), 0},
    {"NeighbourLimit1", "neighbour_limit_1", nullptr, Args("0", "1", "no"), 0},
    {"NeighbourLimitHex1", "neighbour_limit_1", nullptr, Args("0", "0x1", "no"), 0},
    {"NeighbourLimit2", "neighbour_limit_2", "neighbour_limit_1", Args("0", "2", "no"), 0},
    {"PruningShow", "pruning_show", nullptr, Args("0.5", "0", "show"), 0},
    {"ThresholdWithBlanks", "pruning_show", nullptr, Args(" 0.5 ", "0", "show"), 0},
    {"ThresholdWithExponent", "pruning_show", nullptr, Args("5e-1", "0", "show"), 0},
    {"PruningHidden", "pruning_hidden", "pruning_show", Args("0.5", "0", "no"), 0},
    {"ShowCapitalisedIsNotShow", "pruning_hidden", "pruning_show", Args("0.5", "0", "Show"), 0},
    {"ShowWithBlankIsNotShow", "pruning_hidden", "pruning_show", Args("0.5", "0", "show "), 0},
    {"YesIsNotShow", "pruning_hidden", "pruning_show", Args("0.5", "0", "yes"), 0},
    {"EdgesBetween", "edges_between", nullptr, Args("0.5", "0", "no"), 0},
    {"EmptyTables", "empty_tables", nullptr, Args("0.5", "3", "show"), 0},
};

// Outputs of generated data kept from before the speed work, so no speed-up changes a byte:
// realistic similarities, and coarse ones full of ties for the neighbour limit's sort.
const TRunCase kRegressionCases[] = {
    {"TinyShow", "regression_tiny", nullptr, Args("0.5", "10", "show"), 0},
    {"TinyHidden", "regression_tiny_hidden", "regression_tiny", Args("0.3", "3", "no"), 0},
    {"Ties", "regression_ties", nullptr, Args("0.45", "4", "show"), 0},
};

const TRunCase kUsageCases[] = {
    {"NoArguments", "usage", "pruning_show", {}, 1},
    {"FiveArguments",
     "usage",
     "pruning_show",
     {"ratings.csv", "users.csv", "items.csv", "0.5", "0"},
     1},
    {"SevenArguments",
     "usage",
     "pruning_show",
     {"ratings.csv", "users.csv", "items.csv", "0.5", "0", "show", "extra"},
     1},
};

const TRunCase kErrorCases[] = {
    {"BadThreshold", "bad_threshold", "pruning_show", Args("abc", "0", "show"), 2},
    {"BadNeighbourLimit", "bad_neighbour_limit", "pruning_show", Args("0.5", "3.5", "show"), 2},
    {"BothBadThresholdWins", "bad_threshold", "pruning_show", Args("abc", "3.5", "show"), 2},
    {"MissingFile",
     "missing_file",
     "pruning_show",
     {"missing.csv", "users.csv", "items.csv", "0.5", "0", "show"},
     2},
    {"ShortSimilarityFile", "short_similarity_file", "pruning_show", Args("0.5", "0", "show"), 2},
    {"DuplicateRowName", "duplicate_row_name", "pruning_show", Args("0.5", "0", "show"), 2},
    {"EmptySimilarityCell", "empty_similarity_cell", "pruning_show", Args("0.5", "0", "no"), 2},
    {"EmptySimilarityCellLimited", "empty_similarity_cell_limited", "pruning_show",
     Args("0.5", "1", "no"), 2},
    {"NonSquareMatrix", "non_square_matrix", "pruning_show", Args("0.5", "0", "show"), 2},
    {"OutputIsInput",
     "output_is_input",
     "pruning_show",
     {"ratings.xml", "users.csv", "items.csv", "0.5", "0", "show"},
     2},
    {"OutputIsInputElsewhere",
     "output_is_input_elsewhere",
     "pruning_show",
     {"ratings.csv", "./ratings.html", "items.csv", "0.5", "0", "show"},
     2},
    {"GraphPathIsDirectory", "graph_path_is_directory", "pruning_show", Args("0.5", "0", "show"),
     2},
    {"PagePathIsDirectory", "page_path_is_directory", "pruning_show", Args("0.5", "0", "show"), 2},
};

constexpr const char* kCommaLocale = "de_DE.UTF-8";

const TRunCase kCommaLocaleCases[] = {
    {"CommaRead", "comma_locale", nullptr, Args("0,5", "0", "no"), 0, kCommaLocale},
    {"PointRefused", "comma_locale_point", "comma_locale", Args("0.5", "0", "no"), 2, kCommaLocale},
};

bool LocaleInstalled(const char* name) {
    locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr) return false;
    freelocale(locale);
    return true;
}

class RunTest : public ::testing::TestWithParam<TRunCase> {
  protected:
    // Runs the case in a fresh folder. With earlierOutputs, files stand at both output paths
    // first, so a run that fails must leave them as they were.
    void Check(bool earlierOutputs) {
        const TRunCase& c = GetParam();
        if (!LocaleInstalled(c.Locale)) GTEST_SKIP() << c.Locale << " is not installed";
        const fs::path fixture = kFixtures / c.Fixture;
        TTempDir folder;
        if (c.Inputs != nullptr) CopyInputs(kFixtures / c.Inputs, folder.Path());
        CopyInputs(fixture, folder.Path());
        if (earlierOutputs) {
            for (const char* output : {"ratings.xml", "ratings.html"}) {
                if (!fs::exists(folder.Path() / output))
                    WriteBytes(folder.Path() / output, "an earlier graph\r\n");
            }
        }
        TSnapshot expected = Snapshot(folder.Path());
        if (fs::exists(fixture / "expected.xml"))
            expected["ratings.xml"] = ReadBytes(fixture / "expected.xml");
        if (fs::exists(fixture / "expected.html"))
            expected["ratings.html"] = ReadBytes(fixture / "expected.html");

        const TRunResult result = RunProgram(folder.Path(), c.Arguments, c.Locale);

        EXPECT_EQ(c.ExitStatus, result.ExitStatus);
        EXPECT_EQ("", result.Stdout);
        EXPECT_EQ(ReadBytes(fixture / "stderr.txt"), result.Stderr);
        EXPECT_EQ(expected, Snapshot(folder.Path()));
    }
};

TEST_P(RunTest, InEmptyFolder) { Check(false); }
TEST_P(RunTest, OverEarlierOutputs) { Check(true); }

std::string CaseName(const ::testing::TestParamInfo<TRunCase>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Graphs, RunTest, ::testing::ValuesIn(kGraphCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Regression, RunTest, ::testing::ValuesIn(kRegressionCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Usage, RunTest, ::testing::ValuesIn(kUsageCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Errors, RunTest, ::testing::ValuesIn(kErrorCases), CaseName);
INSTANTIATE_TEST_SUITE_P(CommaLocale, RunTest, ::testing::ValuesIn(kCommaLocaleCases), CaseName);

}  // namespace
}  // namespace orbitrelle::e2e
