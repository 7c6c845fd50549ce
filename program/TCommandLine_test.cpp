/*
 * Runs a table of command lines through one fixed set of options: two answers, a flag allowed
 * once, a flag allowed repeatedly, and an option with a value. Each case is checked both in the
 * returned result and in the variables the options point to, since a reading that stops early
 * leaves its earlier effects in both.
 */
#include "program/TCommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orbitrelle {
namespace {

using TRepeat = TCommandLine::TRepeat;

// Each command line against one set of options of every kind: what is read and where the
// reading stops.
TEST(TCommandLineTest, ReadsInOrderAndStopsAtTheFirstMisfitOrAnswer) {
    // One command line and all it should leave behind. The fields are filled by position, so their
    // order must match the rows below.
    struct TCase {
        std::vector<std::string> Arguments;
        bool Fits;
        std::optional<std::string> Answered;
        std::vector<std::string> Positional;
        // The expected states of --once and --any after the reading, also when it ended in a
        // misfit.
        bool Once, Any;
        std::optional<std::string> Value;
        // Last and with a default, so that only the row testing the limit has to give it; 9 is
        // more than any other row reaches.
        std::size_t MostPositional = 9;
    };
    const std::optional<std::string> none;
    const TCase cases[] = {
        {{}, true, none, {}, false, false, none},
        {{"a", "-x", "b"}, true, none, {"a", "-x", "b"}, false, false, none},
        {{"--once", "a", "--any", "--any"}, true, none, {"a"}, true, true, none},
        {{"--value", "--help", "a"}, true, none, {"a"}, false, false, "--help"},
        {{"--value", ""}, true, none, {}, false, false, ""},
        // Answers stand wherever an option may, whatever follows them.
        {{"a", "--version", "--nothing"}, true, "--version", {"a"}, false, false, none},
        {{"--once", "--help"}, true, "--help", {}, true, false, none},
        // Misfits end the reading before a later answer.
        {{"--nothing", "--help"}, false, none, {}, false, false, none},
        {{"--once", "--once", "--help"}, false, none, {}, true, false, none},
        {{"--value", "v", "--value", "w"}, false, none, {}, false, false, "v"},
        {{"a", "--value"}, false, none, {"a"}, false, false, none},
        {{"--", "a"}, false, none, {}, false, false, none},
        {{"a", "b", "c", "--help"}, false, none, {"a", "b"}, false, false, none, 2},
    };
    for (const TCase& c : cases) {
        // Names the failing command line, as the expectations below are shared by all the rows.
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        // Declared afresh for each case: Read takes a set variable as an option already given, so
        // one left over from the row before would turn a good line into a misfit.
        bool once = false;
        bool any = false;
        std::optional<std::string> value;
        // The builder is a temporary that lasts until the end of this statement, which is enough
        // because the result holds its own strings.
        const TCommandLine::TRead read = TCommandLine()
                                             .Answer("--help")
                                             .Answer("--version")
                                             .Flag("--once", once, TRepeat::Once)
                                             .Flag("--any", any, TRepeat::Any)
                                             .Value("--value", value)
                                             .MostPositional(c.MostPositional)
                                             .Read(c.Arguments);
        EXPECT_EQ(read.Fits, c.Fits);
        EXPECT_EQ(read.Answered, c.Answered);
        EXPECT_EQ(read.Positional, c.Positional);
        // A misfit does not undo what was read: a repeated --once still leaves once true.
        EXPECT_EQ(once, c.Once);
        EXPECT_EQ(any, c.Any);
        // In the row that gives --value twice, the second is refused before it is stored, so "v"
        // remains and "w" is never taken.
        EXPECT_EQ(value, c.Value);
    }
}

}  // namespace
}  // namespace orbitrelle
