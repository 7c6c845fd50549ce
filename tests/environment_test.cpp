// The three programs in the surroundings a careless user or a hostile one gives them: standard
// descriptors closed, outputs that are no regular files, a console nobody reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ProgramRun.h"

namespace orbitrelle::e2e {
namespace {

struct TProgram {
    const char* Name;
    std::string Binary;
    std::vector<std::string> Arguments;
};

void PrintTo(const TProgram& p, std::ostream* out) { *out << p.Name; }

std::vector<TProgram> Programs() {
    std::vector<TProgram> programs = {
        {"Main", ORBITRELLE_BINARY, {"ratings.csv", "users.csv", "items.csv", "0.45", "0", "show"}},
        {"Sims", ORBITRELLE_SIMS_BINARY, {"ratings.csv"}},
    };
#ifdef ORBITRELLE_VIEW_BINARY
    programs.push_back({"View", ORBITRELLE_VIEW_BINARY, {"graph.xml"}});
#endif
    return programs;
}

// The inputs every program of the table reads: a graph's three files and its document.
void WriteInputs(const fs::path& folder) {
    const fs::path fixture = kFixtures / "five_users_show";
    for (const char* name : {"ratings.csv", "users.csv", "items.csv"})
        fs::copy_file(fixture / name, folder / name);
    fs::copy_file(fixture / "expected.xml", folder / "graph.xml");
}

TRunResult RunIn(const TProgram& program, const fs::path& folder, const TLimits& limits = {}) {
    return TStartedProgram(folder, program.Arguments, limits, "C", program.Binary).Wait();
}

class EnvironmentTest : public ::testing::TestWithParam<TProgram> {};

// A program started with standard descriptors closed must not let a file it opens take one of
// their numbers: its console text would go into that file.
TEST_P(EnvironmentTest, ClosedDescriptorsLeaveTheOutputsAsWithThemOpen) {
    TTempDir reference;
    WriteInputs(reference.Path());
    const TRunResult expected = RunIn(GetParam(), reference.Path());
    ASSERT_EQ(0, expected.ExitStatus) << expected.Stderr;

    for (const std::vector<int>& closed : {std::vector<int>{2}, {1, 2}, {0, 1, 2}, {0}}) {
        SCOPED_TRACE("closed " + ::testing::PrintToString(closed));
        TTempDir folder;
        WriteInputs(folder.Path());
        EXPECT_EQ(0, RunIn(GetParam(), folder.Path(), {.Closed = closed}).ExitStatus);
        EXPECT_EQ(Snapshot(reference.Path()), Snapshot(folder.Path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EnvironmentTest, ::testing::ValuesIn(Programs()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orbitrelle::e2e
