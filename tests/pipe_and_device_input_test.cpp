// The three programs on inputs that are no regular files: a FIFO or a device names no output (a
// name made from /dev/stdin would be made in /dev), and an endless input (/dev/zero, `yes |`) is
// refused at the first byte or line that rules it out, without filling memory or TMPDIR.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/Sanitizers.h"
#include "testing/TextOf.h"
#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

using testing_support::kAddressSanitizer;
using testing_support::LastLine;

// The three lists fit together: the same users U1 and U2 and items I1 and I2, with each similarity
// given in both directions. A case that swaps one input for a pipe or device leaves the others
// well formed.
const std::string kRatings = "user,item,rating\nU1,I1,4\nU2,I2,3\nU2,I1,5\n";
const std::string kUsers = "a,b,similarity\nU1,U2,0.8\nU2,U1,0.8\n";
const std::string kItems = "a,b,similarity\nI1,I2,0.7\nI2,I1,0.7\n";

// Takes names alone, since opening a FIFO to read its bytes would block while nothing writes to
// it. The set makes two listings comparable, as directory_iterator gives entries in no fixed
// order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

#ifdef ORBITRELLE_VIEW_BINARY
const char* const kView = ORBITRELLE_VIEW_BINARY;
#else
// A null here turns the cases whose Program is nullptr into skipped tests.
const char* const kView = nullptr;
#endif

struct TCase {
    const char* Name;
    const char* Program;  // nullptr: orbitrelle-view, which this build may lack
    std::vector<std::string> Arguments;
    bool Yes;  // the input /dev/stdin is `yes`
    // The whole last line of stderr without its newline, which the test appends before comparing.
    const char* Error;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TCase;
// without it a failure would dump the object's bytes.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// Must stay above kCases, whose initialisers copy it through Lists and ListsWithLabels: objects in
// one source file are initialised in the order of their definitions.
const std::vector<std::string> kLists = {"--lists", "ratings.csv", "users.csv", "items.csv",
                                         "0.5",     "1",           "show"};
// The slot counts from 0 with "--lists" included: 1 is the ratings, 2 the users, 3 the items.
// Lists(2, "/dev/zero") thus replaces "users.csv". The index is not checked, so it must be below
// 7.
std::vector<std::string> Lists(std::size_t slot, const char* input) {
    std::vector<std::string> arguments = kLists;
    arguments[slot] = input;
    return arguments;
}
std::vector<std::string> ListsWithLabels(const char* labels) {
    std::vector<std::string> arguments = kLists;
    arguments.insert(arguments.end(), {"--item-labels", labels});
    return arguments;
}

const TCase kCases[] = {
    // An output is never named after a pipe or a device.
    {"SimsFromFifo",
     ORBITRELLE_SIMS_BINARY,
     {"ratings.fifo", "--lists", "--top", "5"},
     false,
     "Error: \"ratings.fifo\" is no regular file, so no output is named after it: name the "
     "outputs with --users FILE and --items FILE."},
    {"SimsFromDeviceWithUsers",
     ORBITRELLE_SIMS_BINARY,
     {"/dev/null", "--users", "u.csv"},
     false,
     "Error: \"/dev/null\" is no regular file, so no output is named after it: name the items' "
     "output with --items FILE."},
    {"ViewFromFifo",
     nullptr,
     {"graph.fifo"},
     false,
     "Error: \"graph.fifo\" is no regular file, so no output is named after it: give the "
     "output's name after the input's (orbitrelle-view graph.fifo graph.html)."},
    {"ListsFromFifo", ORBITRELLE_BINARY, Lists(1, "ratings.fifo"), false,
     "Error: \"ratings.fifo\" is no regular file, so no output is named after it: orbitrelle has "
     "no option that names the document, so give the ratings as a file."},
    // Endless input, refused where it is ruled out.
    {"SimsZeros",
     ORBITRELLE_SIMS_BINARY,
     {"/dev/zero", "--lists", "--top", "5", "--users", "u.csv", "--items", "i.csv"},
     false,
     "Error: /dev/zero:1: The line holds a NUL byte."},
    {"SimsYes",
     ORBITRELLE_SIMS_BINARY,
     {"/dev/stdin", "--lists", "--top", "5", "--users", "u.csv", "--items", "i.csv"},
     true,
     "Error: /dev/stdin:1: The line has 1 field, but a rating needs three: user, item and "
     "value."},
    {"ViewZeros",
     nullptr,
     {"/dev/zero", "out.html"},
     false,
     "Error: /dev/zero:1: malformed XML: not well-formed (invalid token)"},
    {"ViewYes",
     nullptr,
     {"/dev/stdin", "out.svg"},
     true,
     "Error: /dev/stdin:1: malformed XML: syntax error"},
    {"ListsZeroUsers", ORBITRELLE_BINARY, Lists(2, "/dev/zero"), false,
     "Error: /dev/zero:1: The line holds a NUL byte."},
    {"ListsYesItems", ORBITRELLE_BINARY, Lists(3, "/dev/stdin"), true,
     "Error: /dev/stdin:1: The first line has 1 field, but a similarity list starts with a "
     "header of three: a, b and similarity (a similarity matrix is read without --lists)."},
    {"ListsZeroLabels", ORBITRELLE_BINARY, ListsWithLabels("/dev/zero"), false,
     "Error: /dev/zero:1: The line holds a NUL byte."},
    {"ListsYesLabels", ORBITRELLE_BINARY, ListsWithLabels("/dev/stdin"), true,
     "Error: /dev/stdin:1: The line has 1 field, but a label file names an id and its label on "
     "every line."},
};

class PipeAndDeviceInputTest : public ::testing::TestWithParam<TCase> {};

TEST_P(PipeAndDeviceInputTest, EndsAtOnceWithOneErrorLineAndWritesNothing) {
    const TCase& c = GetParam();
    // Falls back from the case's own program to the viewer and then to an empty string, because
    // building a std::string from a null pointer is undefined.
    const std::string program = c.Program != nullptr ? c.Program : kView != nullptr ? kView : "";
    if (program.empty()) GTEST_SKIP() << "built without orbitrelle-view";
    TTempDir folder;
    WriteBytes(folder.Path() / "ratings.csv", kRatings);
    WriteBytes(folder.Path() / "users.csv", kUsers);
    WriteBytes(folder.Path() / "items.csv", kItems);
    for (const char* fifo : {"ratings.fifo", "graph.fifo"})
        ASSERT_EQ(0, mkfifo((folder.Path() / fifo).c_str(), 0600));
    // Taken once the inputs and FIFOs exist, so only names that the run adds or removes make a
    // difference at the end.
    const std::set<std::string> before = Names(folder.Path());

    // Bounds a run that would fill the memory or the temporary folder, so that it fails.
    const TLimits limits{.AddressSpace = kAddressSanitizer ? 0 : rlim_t{1} << 30,
                         .FileSize = rlim_t{64} << 20};
    // Left empty until one of the two branches starts the program in place.
    std::optional<TStartedProgram> run;
    if (c.Yes) {
        // For ViewYes the command ends in '/dev/stdin' 'out.svg'. A pipeline's status is that of
        // its last command, so the shell passes on the program's exit status and not that of yes,
        // which a closed pipe ends. The quotes keep blanks intact, but no argument may hold a
        // single quote itself.
        std::string command = "/usr/bin/yes | exec '" + program + "'";
        for (const std::string& argument : c.Arguments) command += " '" + argument + "'";
        run.emplace(folder.Path(), std::vector<std::string>{"-c", command}, limits, "C", "/bin/sh");
    } else {
        run.emplace(folder.Path(), c.Arguments, limits, "C", program);
    }
    const std::optional<TRunResult> result = run->WaitAtMost(std::chrono::seconds(60));
    // The kill comes before the assertion, which leaves the test function at once when the result
    // is empty.
    if (!result) run->Kill();
    ASSERT_TRUE(result) << "still running after a minute";
    EXPECT_EQ(2, result->ExitStatus);
    EXPECT_EQ(std::string(c.Error) + "\n", LastLine(result->Stderr));
    EXPECT_EQ(before, Names(folder.Path()));
}

// The case's Name becomes the end of the test's name, so it must be unique in kCases and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, PipeAndDeviceInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orbitrelle::e2e
