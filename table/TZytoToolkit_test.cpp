/*
 * Exercises the toolkit's services with GoogleTest, mostly through tables of inputs and expected
 * results that a loop runs against a toolkit local to the test. Small helpers turn arrays, string
 * lists and files into text or vectors that compare and print easily. Work that would mark the
 * test process for good, such as lowering its priority or exiting, runs in a child process through
 * EXPECT_EXIT. A toolkit that holds debug lines writes a file when it is destroyed, so only the
 * last test adds any, and it cleans up after itself.
 */
#include "table/TZytoToolkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Paths.h"

// This test program carries a version section of its own, as the real program does.
[[gnu::used, gnu::section(".fileversion")]] static const char kTestProgramVersion[] = "9.8.7.6";

namespace orbitrelle {
namespace {

// A NaN differs from itself and makes every ordering test false, so the cases using it show which
// way a comparison is written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kNotice =
    "Turns user and item similarities into a graph document.\n"
    "Copyright (C) 2026 The Orbitrelle developers.\n"
    "This program comes with absolutely no warranty.\n"
    "You may use, copy and change it freely.\n";

// Comparing text lets a NaN match its expectation, which EXPECT_EQ on doubles would never do, and
// tells -0 from 0. An empty array gives an empty string.
std::string Format(const TValueArray& values) {
    std::ostringstream out;
    for (int i = 0; i < values.Length(); ++i) out << (i ? " " : "") << values[i];
    return out.str();
}

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list[i]);
    return lines;
}

// Binary mode keeps the CR LF pairs as they are on disk. A file that cannot be opened reads as
// empty, so tests that care about its existence ask for that separately.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TZytoToolkitTest, BannerShowsTheRunningProgramsVersionAndTheNotice) {
    TZytoToolkit toolkit;
    EXPECT_EQ(toolkit.GetBanner("Orbitrelle"), std::string("Orbitrelle 9.8.7.6\n") + kNotice);
    // The version is read from this test program's own file, so it must be the text that
    // kTestProgramVersion places in the section.
    EXPECT_EQ(toolkit.GetFileVersion(ProgramFilePath()), "9.8.7.6");
    EXPECT_EQ(toolkit.GetFileVersion(ProgramFilePath() + ".missing"), "");
}

// A derived toolkit changes the version source and the separators through the virtual calls.
class TSemicolonToolkit : public TZytoToolkit {
  public:
    // With no version the banner keeps the space after the name, hence "Tool " before the line end
    // in the test below.
    std::string GetFileVersion(const std::string&) const override { return ""; }

  protected:
    bool IsQuoteChar(char c) const override { return c == '|'; }
    bool IsDelimiterChar(char c) const override { return c == ';'; }
};

TEST(TZytoToolkitTest, DerivedToolkitChangesVersionSourceAndSeparators) {
    TSemicolonToolkit toolkit;
    EXPECT_EQ(toolkit.GetBanner("Tool"), std::string("Tool \n") + kNotice);
    TStringList fields;
    // Commas and double quotes are plain text here, so the first field is a,"b" whole. The bars
    // around c;d protect its semicolon, and the doubled bar in e||f still yields a double quote,
    // not a bar.
    toolkit.SplitCSVLine("a,\"b\";|c;d|;e||f", fields);
    EXPECT_THAT(Lines(fields), ::testing::ElementsAre("a,\"b\"", "c;d", "e\"f"));
}

TEST(TZytoToolkitTest, GetToolkitReturnsOneInstance) {
    TZytoToolkit& first = GetToolkit();
    EXPECT_EQ(&first, &GetToolkit());
}

// Infinity minus itself is NaN and so counts as equal even at tolerance 0, while infinity against
// 1 differs by infinity, which exceeds 1e300. A NaN tolerance accepts 1 and 2 because no
// difference is greater than NaN.
TEST(TZytoToolkitTest, EqualsWithin) {
    static const struct {
        double A, B, Tolerance;
        bool Expected;
    } cases[] = {
        {2.0, 2.5, 0.5, true},      {2.5, 2.0, 0.5, true},         {2.0, 2.75, 0.5, false},
        {2.75, 2.0, 0.5, false},    {1.0, 1.0 + 1e-7, 1e-6, true}, {0.0, 1e-6, 1e-6, true},
        {-1e-6, 1e-6, 1e-6, false}, {kNaN, 1.0, 1e-6, true},       {1.0, kNaN, 0.0, true},
        {kInf, kInf, 0.0, true},    {kInf, 1.0, 1e300, false},     {1.0, 1.0, kNaN, true},
        {1.0, 2.0, kNaN, true},
    };
    TZytoToolkit toolkit;
    for (const auto& c : cases) {
        EXPECT_EQ(toolkit.EqualsWithin(c.A, c.B, c.Tolerance), c.Expected)
            << c.A << " " << c.B << " " << c.Tolerance;
    }
}

TEST(TZytoToolkitTest, IsSameFontComparesEverythingButStyle) {
    const TFont base{"Sans", 10, 13, 0x00FF00, 1, 0, 0};
    static const struct {
        const char* What;
        void (*Change)(TFont&);
        bool Expected;
    } cases[] = {
        {"nothing", [](TFont&) {}, true},
        {"style", [](TFont& f) { f.Style = 3; }, true},
        {"name case", [](TFont& f) { f.Name = "sans"; }, false},
        {"name", [](TFont& f) { f.Name = "Sans "; }, false},
        {"size", [](TFont& f) { f.Size = 11; }, false},
        {"height", [](TFont& f) { f.Height = 14; }, false},
        {"colour", [](TFont& f) { f.Colour = 0x00FF01; }, false},
        {"pitch", [](TFont& f) { f.Pitch = 2; }, false},
        {"charset", [](TFont& f) { f.Charset = 128; }, false},
    };
    TZytoToolkit toolkit;
    for (const auto& c : cases) {
        // Each case changes one field of a fresh copy, so a failure points at that field alone.
        // Both argument orders are tried because the comparison must be symmetric.
        TFont other = base;
        c.Change(other);
        EXPECT_EQ(toolkit.IsSameFont(base, other), c.Expected) << c.What;
        EXPECT_EQ(toolkit.IsSameFont(other, base), c.Expected) << c.What;
    }
}

TEST(TZytoToolkitTest, CopyListReplacesTheDestination) {
    int a = 1, b = 2, c = 3;
    TList<int> source, destination;
    source.Add(&a);
    source.Add(&b);
    destination.Add(&c);
    TZytoToolkit toolkit;
    toolkit.CopyList(source, destination);
    ASSERT_EQ(destination.Count(), 2);
    // The list holds pointers, so the copy must refer to the same integers as the source; &c must
    // be gone.
    EXPECT_EQ(destination[0], &a);
    EXPECT_EQ(destination[1], &b);

    // Clearing the destination also clears the source here, so the loop finds a count of 0 and
    // copies nothing.
    toolkit.CopyList(source, source);
    EXPECT_EQ(source.Count(), 0);
}

TEST(TZytoToolkitTest, SortValuesIsTheExchangeSort) {
    // The NaN and signed-zero cases pin the exact pairs compared and that equal elements stay.
    static const struct {
        std::vector<double> Values;
        bool Descending;
        const char* Expected;
    } cases[] = {
        {{}, false, ""},
        {{5}, true, "5"},
        {{3, 1, 2}, false, "1 2 3"},
        {{3, 1, 2}, true, "3 2 1"},
        {{2, -1, 2, 0, -1}, false, "-1 -1 0 2 2"},
        {{2, -1, 2, 0, -1}, true, "2 2 0 -1 -1"},
        {{0.0, -0.0}, false, "0 -0"},
        {{-0.0, 0.0}, true, "-0 0"},
        {{2, kNaN, 1}, false, "1 nan 2"},
        {{1, kNaN, 2}, true, "2 nan 1"},
    };
    // For 2, NaN, 1 ascending, 2 against NaN does nothing, then 2 against 1 swaps across the NaN
    // and gives 1, NaN, 2. A sort that compared only neighbours would leave the array untouched,
    // since both neighbouring pairs contain the NaN.
    TZytoToolkit toolkit;
    for (const auto& c : cases) {
        TValueArray values;
        values.SetLength(static_cast<int>(c.Values.size()));
        for (int i = 0; i < values.Length(); ++i) values[i] = c.Values[static_cast<size_t>(i)];
        toolkit.SortValues(values, c.Descending);
        EXPECT_EQ(Format(values), c.Expected) << c.Descending;
    }
}

TEST(TZytoToolkitTest, MeanAndMedian) {
    static const struct {
        TValueArray Values;
        double Mean, Median;
    } cases[] = {
        {{}, 0.0, 0.0},
        {{7}, 7.0, 7.0},
        {{1, 2}, 1.5, 1.5},
        {{4, 1}, 2.5, 2.5},
        {{3, 1, 2}, 2.0, 1.0},  // the median is taken in the given order
        {{1, 2, 3, 4}, 2.5, 2.5},
        {{1e16, 1, -1e16}, 0.0, 1.0},  // summed in index order, rounding after each step
    };
    // The results are compared exactly, which works because each expected value is exact in
    // binary. In the last case 1e16 + 1 rounds back to 1e16, so the sum ends at 0 rather than 1,
    // while the median is simply the middle element, 1.
    TZytoToolkit toolkit;
    for (const auto& c : cases) {
        EXPECT_EQ(toolkit.GetMean(c.Values), c.Mean) << Format(c.Values);
        EXPECT_EQ(toolkit.GetMedian(c.Values), c.Median) << Format(c.Values);
    }
}

TEST(TZytoToolkitTest, ExchangeValues) {
    TZytoToolkit toolkit;
    TValueArray values{1, 2, 3};
    toolkit.ExchangeValues(values, 0, 2);
    EXPECT_EQ(Format(values), "3 2 1");
    toolkit.ExchangeValues(values, 1, 1);
    EXPECT_EQ(Format(values), "3 2 1");

    static const struct {
        int I, J, Refused;
    } bad[] = {{0, 3, 3}, {3, 0, 3}, {-1, 1, -1}, {1, -1, -1}};
    // The exception must name the index that is out of range, whichever position it is passed in:
    // both (0, 3) and (3, 0) report 3. The array is checked after each refusal to show that
    // nothing was half exchanged.
    for (const auto& c : bad) {
        try {
            toolkit.ExchangeValues(values, c.I, c.J);
            ADD_FAILURE() << c.I << " " << c.J << " accepted";
        } catch (const DynArrayOutOfRange& e) {
            EXPECT_EQ(e.Index(), c.Refused);
            EXPECT_EQ(e.Length(), 3);
        }
        EXPECT_EQ(Format(values), "3 2 1") << c.I << " " << c.J;
    }
}

// In the "say" case the three quotes after hi are read as a pair, which gives one double quote,
// and a single one that closes the field. In "it's, fine" the apostrophe opens a quotation that
// never closes, so the comma stays in the field and the apostrophe is dropped.
TEST(TZytoToolkitTest, SplitCSVLine) {
    static const struct {
        const char* Line;
        std::vector<std::string> Fields;
    } cases[] = {
        {"a, b ,c", {"a", "b", "c"}},
        {"", {""}},
        {",", {"", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"it's, fine", {"its, fine"}},
        {"'a,b',c", {"a,b", "c"}},
        {"\"a,b',c", {"a,b", "c"}},  // an apostrophe closes what a double quote opened
        {"''", {"\""}},
        {"\"\",x", {"\"", "x"}},
        {"a''b", {"a\"b"}},
        {"\" a \", b", {"a", "b"}},  // quotes do not keep blanks
        {"\t\x01 a b\r\n,\x7f", {"a b", "\x7f"}},
        {"\xc3\xa9t\xc3\xa9,\xe2\x82\xac 5", {"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac 5"}},
        {"\xa0x\xa0", {"\xa0x\xa0"}},  // bytes above 127 are never blanks
    };
    TZytoToolkit toolkit;
    TStringList fields;
    // One list serves all the cases and starts with a stale entry, so a split that failed to empty
    // it would show at once.
    fields.Add("left over");
    for (const auto& c : cases) {
        toolkit.SplitCSVLine(c.Line, fields);
        EXPECT_EQ(Lines(fields), c.Fields) << c.Line;
    }
}

// On Linux PRIO_PROCESS also accepts a thread id and reads that thread's own nice value; the
// process id stands for the main thread.
int NiceOf(pid_t id) {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(id));
}

TEST(TZytoToolkitTest, LevelsOutsideTheTableChangeNothing) {
    TZytoToolkit toolkit;
    int process = NiceOf(::getpid());
    int thread = NiceOf(::gettid());
    // 7 and -1 lie just outside the table, 127 and -128 are the limits of int8_t.
    for (int level : {7, -1, 127, -128}) {
        toolkit.SetPriorityLevel(static_cast<std::int8_t>(level));
        EXPECT_EQ(NiceOf(::getpid()), process) << level;
        EXPECT_EQ(NiceOf(::gettid()), thread) << level;
    }
}

// Runs in a child process, since a nice value once raised cannot be lowered without privilege.
// The levels go from the highest priority to the lowest: each step that lowers the priority is
// always granted, one that raises it may be refused and must then leave the value as it was.
int CheckPriorityLevels() {
    TZytoToolkit toolkit;
    int failures = 0;
    // Passes when the wanted value was reached, or when a raise in priority was refused and left
    // the value alone. Starting at 0, level 6 wants -20 and may stay at 0, but level 2 wants 5 and
    // must get it.
    auto check = [&](const char* who, int level, int before, int after, int nice) {
        if (after == nice || (nice < before && after == before)) return;
        std::fprintf(stderr, "level %d: %s nice %d, before %d\n", level, who, after, before);
        ++failures;
    };
    static const struct {
        int Level, Nice;
    } cases[] = {{6, -20}, {5, -10}, {4, -5}, {3, 0}, {2, 5}, {1, 10}};
    for (const auto& c : cases) {
        int before = NiceOf(::getpid());
        toolkit.SetPriorityLevel(static_cast<std::int8_t>(c.Level));
        check("process", c.Level, before, NiceOf(::getpid()), c.Nice);
        check("thread", c.Level, before, NiceOf(::gettid()), c.Nice);
    }
    // From another thread: both that thread and the process's main thread are set.
    int other = 0;
    // The join makes sure that other is written before it is checked.
    std::thread([&] {
        toolkit.SetPriorityLevel(0);
        other = NiceOf(::gettid());
    }).join();
    // With before given as 0, the allowance for a refused raise cannot apply to 19, so exactly 19
    // is required.
    check("other thread", 0, 0, other, 19);
    check("main thread", 0, 0, NiceOf(::getpid()), 19);
    return failures;
}

TEST(TZytoToolkitTest, LevelsSetTheNiceValueOfProcessAndThread) {
    // The number of failures becomes the exit status, so 0 means that every check passed. The
    // lowered priority ends with the child and does not slow the tests that follow.
    EXPECT_EXIT(std::_Exit(CheckPriorityLevels()), ::testing::ExitedWithCode(0), "");
}

// One test for every use of debug.txt, since it lies beside this program for all its tests.
TEST(TZytoToolkitTest, DebugLogIsWrittenBesideTheProgramWhenALocalToolkitWithLinesEnds) {
    const std::string log = ExtractFilePath(ProgramFilePath()) + "debug.txt";
    // A file left by an earlier run would make the first check fail.
    std::filesystem::remove(log);

    { TZytoToolkit empty; }
    EXPECT_FALSE(std::filesystem::exists(log)) << "written without lines";

    {
        TZytoToolkit toolkit;
        toolkit.AddDebugLine("first");
        toolkit.AddDebugLine("");
        toolkit.AddDebugLine("first");
    }
    // An empty line still gets its CR LF, and a repeated line is written again.
    EXPECT_EQ(ReadFile(log), "first\r\n\r\nfirst\r\n");

    { TZytoToolkit empty; }
    EXPECT_EQ(ReadFile(log), "first\r\n\r\nfirst\r\n") << "replaced without lines";

    // The file must be gone before the child runs, or the check after it could not tell an old
    // file from a new one.
    std::filesystem::remove(log);
    // The process-wide toolkit is never destroyed, so its lines are never written.
    EXPECT_EXIT(
        {
            GetToolkit().AddDebugLine("never written");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(log)) << "written at exit";
    std::filesystem::remove(log);
}

}  // namespace
}  // namespace orbitrelle
