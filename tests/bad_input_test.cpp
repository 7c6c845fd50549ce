// The program on the inputs people really hand it (truncated, mis-encoded, enormous,
// hand-edited) and on outputs it cannot write. A bad input ends the run with one error line that
// says what is wrong and where, exit status 2, and every file as it was; an input that only looks
// bad (a cell that is not a number in the source data, say) writes what its clean equivalent
// writes. Then the limits a machine sets: memory, file size, and a run killed while it saves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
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

using std::string_view_literals::operator""sv;

using testing_support::Bytes1To255;
using testing_support::kAddressSanitizer;
using testing_support::kItems;
using testing_support::kSource;
using testing_support::kUsers;
using testing_support::Replace;

// The users of kSource without a single value.
const std::string kNoValues = "user,I1,I2,I3\nU1\nU2\nU3\n";
constexpr std::string_view kEarlierOutput = "an earlier graph\r\n";
constexpr std::string_view kSuccess = "\nOrbitrelle successfully completed making a graph.\n";

std::vector<std::string> Args(const char* threshold = "0.5", const char* limit = "0",
                              const char* show = "show") {
    return {"ratings.csv", "users.csv", "items.csv", threshold, limit, show};
}

// A similarity file of n nodes named prefix1 .. prefixN, every pair alike (0.9).
std::string SimilarityFile(const char* corner, const char* prefix, int n) {
    std::string text = "similarities\ncomputed elsewhere\n";
    text += corner;
    for (int k = 1; k <= n; ++k) text += "," + (prefix + std::to_string(k));
    text += '\n';
    for (int i = 1; i <= n; ++i) {
        text += prefix + std::to_string(i);
        for (int j = 1; j <= n; ++j) text += i == j ? ",1" : ",0.9";
        text += '\n';
    }
    return text + "end of matrix\n\n";
}

// Source data of users U1 .. Un and items I1 .. Im with a value in every cell.
std::string DenseSource(int users, int items) {
    std::string text = "user";
    for (int k = 1; k <= items; ++k) text += ",I" + std::to_string(k);
    text += '\n';
    for (int i = 1; i <= users; ++i) {
        text += "U" + std::to_string(i);
        for (int k = 0; k < items; ++k) text += ",1";
        text += '\n';
    }
    return text;
}

// A header of n columns and n rows that name only themselves: a small file whose table holds
// n * n cells.
std::string WideMatrix(int n, bool framed) {
    std::string text = framed ? "similarities\ncomputed elsewhere\n" : "";
    text += "x";
    for (int k = 0; k < n; ++k) text += ",c" + std::to_string(k);
    text += '\n';
    for (int k = 0; k < n; ++k) text += "c" + std::to_string(k) + "\n";
    return text + (framed ? "end\nend\n" : "");
}

// An input file: its bytes, or a maker for the large ones, which runs only with its case.
struct TFile {
    std::string Name;
    std::string Bytes;
    std::string (*Make)() = nullptr;

    std::string Content() const { return Make != nullptr ? Make() : Bytes; }
};

TFile Source(std::string bytes) { return {"ratings.csv", std::move(bytes)}; }
TFile Users(std::string bytes) { return {"users.csv", std::move(bytes)}; }
TFile Items(std::string bytes) { return {"items.csv", std::move(bytes)}; }
TFile Made(const char* name, std::string (*make)()) { return {name, "", make}; }

// The three base inputs with users and items renamed, each pair (old name, new name).
std::vector<TFile> Renamed(const std::vector<std::pair<std::string, std::string>>& names) {
    std::vector<TFile> files = {Source(kSource), Users(kUsers), Items(kItems)};
    for (TFile& file : files) {
        for (const auto& [from, to] : names) {
            for (std::size_t at = file.Bytes.find(from); at != std::string::npos;
                 at = file.Bytes.find(from, at + to.size()))
                file.Bytes.replace(at, from.size(), to);
        }
    }
    return files;
}

// The source data with user U1's value for item I1 written as text.
TFile SourceCell(std::string_view text) {
    return Source(Replace(kSource, "U1,1,", "U1," + std::string(text) + ","));
}

struct TBadInput {
    const char* Name;
    std::vector<TFile> Files = {};  // written over the base inputs
    std::vector<std::string> Arguments = Args();
    // The last line on stderr. Without one the input is no error, and the run must write what
    // the base inputs with Equivalent written over them give.
    const char* Error = nullptr;
    std::vector<TFile> Equivalent = {};
    // Labels that the document holds in place of those the Equivalent run writes, as pairs
    // (that label, this label), written out by hand.
    std::vector<std::pair<std::string, std::string>> Labels = {};
    const char* Directory = nullptr;  // made at this path before the run
    bool GraphWritten = false;        // the error comes after the GraphXML file is saved
    rlim_t FileSizeLimit = 0;
};

void PrintTo(const TBadInput& c, std::ostream* out) { *out << c.Name; }

const TBadInput kCases[] = {
    // Files that are not there or not files.
    {.Name = "MissingFile",
     .Arguments = {"ratings.csv", "users.csv", "missing.csv", "0.5", "0", "show"},
     .Error = "Error: Cannot open file \"missing.csv\": No such file or directory."},
    // Large files load side by side; the error is still the one that loading the source data,
    // then the users', then the items' similarities would meet first.
    {.Name = "MissingSourceBeforeLargeBrokenUsers",
     .Files = {Made("users.csv",
                    [] { return Replace(SimilarityFile("user", "U", 700), ",U700\n", "\n"); })},
     .Arguments = {"missing.csv", "users.csv", "items.csv", "0.5", "0", "show"},
     .Error = "Error: Cannot open file \"missing.csv\": No such file or directory."},
    {.Name = "LargeBrokenUsersBeforeMissingItems",
     .Files = {Made("users.csv",
                    [] { return Replace(SimilarityFile("user", "U", 700), ",U700\n", "\n"); })},
     .Arguments = {"ratings.csv", "users.csv", "missing.csv", "0.5", "0", "show"},
     .Error = "Error: users.csv:4: The line has a value in field 701, but the header names only "
              "699 columns."},
    {.Name = "DirectoryAsFile",
     .Arguments = {"ratings.csv", "sims", "items.csv", "0.5", "0", "show"},
     .Error = "Error: Cannot open file \"sims\": it is a directory.",
     .Directory = "sims"},

    // Too little: an empty or header-only source data file is a table without values; a
    // similarity file needs its four frame lines and a square matrix between them.
    {.Name = "EmptySourceFile", .Files = {Source("")}, .Equivalent = {Source(kNoValues)}},
    {.Name = "HeaderOnlySourceFile",
     .Files = {Source("user,I1,I2,I3\n")},
     .Equivalent = {Source(kNoValues)}},
    {.Name = "EmptySimilarityFile",
     .Files = {Users("")},
     .Error = "Error: users.csv: The file has 0 lines, but a similarity file needs at least "
              "four: two before the matrix and two after it."},
    {.Name = "SimilarityFileOf1Line",
     .Files = {Users("users' similarities\n")},
     .Error = "Error: users.csv: The file has 1 line, but a similarity file needs at least "
              "four: two before the matrix and two after it."},
    {.Name = "SimilarityFileOf2Lines",
     .Files = {Users("users' similarities\ncomputed\n")},
     .Error = "Error: users.csv: The file has 2 lines, but a similarity file needs at least "
              "four: two before the matrix and two after it."},
    {.Name = "SimilarityFileOf3Lines",
     .Files = {Users("users' similarities\ncomputed\nuser,U1\n")},
     .Error = "Error: users.csv: The file has 3 lines, but a similarity file needs at least "
              "four: two before the matrix and two after it."},
    {.Name = "HeaderOnlySimilarityFile",
     .Files = {Items("items' similarities\ncomputed\nitem,I1,I2,I3\nend of matrix\n\n")},
     .Error = "Error: items.csv: The similarity matrix is not square: it has 0 rows and 3 "
              "columns."},

    // Binary garbage. Line breaks at the bytes 10 and 13 cut 1 to 255 into a header of one
    // field (no columns), an empty row, and a row with a value at field 2.
    {.Name = "BinaryGarbageSource",
     .Files = {Source(Bytes1To255(1))},
     .Error = "Error: ratings.csv:3: The line has a value in field 2, but the header names no "
              "columns."},
    // Three times over, seven lines: the frame lines go, and a header of one column, an empty
    // row and a row remain.
    {.Name = "BinaryGarbageSimilarity",
     .Files = {Users(Bytes1To255(3))},
     .Error = "Error: users.csv: The similarity matrix is not square: it has 2 rows and 1 "
              "column."},
    // A NUL byte: no text file holds one (a UTF-16 file does), and ending the text there would
    // drop the rest unseen. Lines counted as they are split, at CR LF, LF or CR.
    {.Name = "NulInSourceFile",
     .Files = {Source(std::string("user,I1,I2,I3\nU1,1,,\nU2,,1\0,\nU3,,1,1\n"sv))},
     .Error = "Error: ratings.csv:3: The line holds a NUL byte."},
    {.Name = "NulInUsersFile",
     .Files = {Users(Replace(kUsers, "U2,0.8,1.0", "U2,0.8,1\0.0"sv))},
     .Error = "Error: users.csv:5: The line holds a NUL byte."},
    {.Name = "NulInItemsFileOfCrLines",
     .Files = {Items(std::string("items' similarities\r\ncomputed\ritem,I1,I2,I3\r\r\n"
                                 "I1,1.0,0.7,0.1\r\0I2,0.7,1.0,0.4\nI3,0.1,0.4,1.0\n"
                                 "end of matrix\n\n"sv))},
     .Error = "Error: items.csv:6: The line holds a NUL byte."},
    {.Name = "NulFirstInSourceFile",
     .Files = {Source(std::string("\0user,I1\n"sv))},
     .Error = "Error: ratings.csv:1: The line holds a NUL byte."},

    // Enormous lines and fields, made when the case runs. Empty fields after the last column
    // are harmless; a value there is not.
    {.Name = "LineOf50MBInSourceFile",
     .Files = {Made(
         "ratings.csv",
         [] { return Replace(kSource, "U2,,1,", "U2,,1," + std::string(50 << 20, ',')); })}},
    {.Name = "LineOf50MBInSimilarityFile",
     .Files = {Made("users.csv",
                    [] {
                        std::string values;
                        for (int k = 0; k < (50 << 20) / 4; ++k) values += ",0.5";
                        return Replace(kUsers, "U1,1.0,0.8,0.2", "U1,1.0,0.8,0.2" + values);
                    })},
     .Error = "Error: users.csv:4: The line has a value in field 5, but the header names only 3 "
              "columns."},
    {.Name = "NumberOf1MB",
     .Files = {Made("ratings.csv",
                    [] { return SourceCell("0." + std::string(1 << 20, '5')).Bytes; })}},
    {.Name = "NumberOf1MBBeyondRange",
     .Files = {Made("ratings.csv",
                    [] { return SourceCell("1" + std::string(1 << 20, '0')).Bytes; })},
     .Equivalent = {SourceCell("")}},

    // Cells that are not numbers by the number syntax stay unavailable: in the source data
    // that is no edge, in a similarity matrix an error wherever the cell is read.
    {.Name = "SourceCellBeyondRange",
     .Files = {SourceCell("1e400")},
     .Equivalent = {SourceCell("")}},
    {.Name = "SourceCellNan", .Files = {SourceCell("nan")}, .Equivalent = {SourceCell("")}},
    {.Name = "SourceCellInf", .Files = {SourceCell("inf")}, .Equivalent = {SourceCell("")}},
    {.Name = "SourceCellHex", .Files = {SourceCell("0x10")}, .Equivalent = {SourceCell("")}},
    {.Name = "SimilarityCellBeyondRange",  // read by the pruning
     .Files = {Users(Replace(kUsers, "U3,0.2,", "U3,1e400,"))},
     .Error = "Error: users.csv: row \"U3\", column \"U1\": The cell's value is unavailable."},
    {.Name = "SimilarityCellNanUnderLimit",  // read by the neighbour limit
     .Files = {Items(Replace(kItems, "I1,1.0,0.7,0.1", "I1,1.0,0.7,nan"))},
     .Arguments = Args("0.5", "1"),
     .Error = "Error: items.csv: row \"I1\", column \"I3\": The cell's value is unavailable."},
    {.Name = "SimilarityDiagonalInf",  // never read without the limit
     .Files = {Users(Replace(kUsers, "U2,0.8,1.0", "U2,0.8,inf"))}},
    {.Name = "SimilarityDiagonalHexUnderLimit",
     .Files = {Users(Replace(kUsers, "U2,0.8,1.0", "U2,0.8,0x10"))},
     .Arguments = Args("0.5", "1"),
     .Error = "Error: users.csv: row \"U2\", column \"U2\": The cell's value is unavailable."},
    // The limit overwrites the cells below the diagonal before it reads them.
    {.Name = "SimilarityCellNanBelowDiagonalUnderLimit",
     .Files = {Users(Replace(kUsers, "U3,0.2,", "U3,nan,"))},
     .Arguments = Args("0.5", "1")},
    {.Name = "EmptySimilarityCellOffDiagonal",  // read by the users' edges
     .Files = {Users(Replace(kUsers, "U1,1.0,0.8,0.2", "U1,1.0,0.8,"))},
     .Error = "Error: users.csv: row \"U1\", column \"U3\": The cell's value is unavailable."},

    // Names that are not UTF-8 XML text are written as such: control bytes (all below 0x20 but
    // the tab) and U+FFFE as U+FFFD, bytes that are not UTF-8 read as Windows-1252. Lookups still
    // go by the bytes read, so names that come out alike stay apart.
    {.Name = "ControlBytesInNames",
     .Files = Renamed({{"U1", "U\x01"},
                       {"U2", "U\x02"},
                       {"U3", "U\xEF\xBF\xBE"},
                       {"I1", "I\x7F"},
                       {"I2", "'I\t2'"},
                       {"I3", "I\x1Fz"}}),
     .Arguments = Args("0.05"),  // every node stays
     .Labels = {{"U1", "U\xEF\xBF\xBD"},
                {"U2", "U\xEF\xBF\xBD"},
                {"U3", "U\xEF\xBF\xBD"},
                {"I1", "I\x7F"},
                {"I2", "I\t2"},
                {"I3", "I\xEF\xBF\xBDz"}}},
    {.Name = "Windows1252Names",
     .Files = Renamed({{"U1", "Andr\xE9"},
                       {"U2", "M\xFCller"},
                       {"U3", "M\xC3\xBCller"},
                       {"I1", "\x80uro&co"},
                       {"I2", "\x93<b>\x94"},
                       {"I3", "x\x81y"}}),
     .Arguments = Args("0.05"),  // every node stays
     .Labels = {{"U1", "Andr\xC3\xA9"},
                {"U2", "M\xC3\xBCller"},
                {"U3", "M\xC3\xBCller"},
                {"I1", "\xE2\x82\xACuro&amp;co"},
                {"I2", "\xE2\x80\x9C&lt;b&gt;\xE2\x80\x9D"},
                {"I3", "x\xEF\xBF\xBDy"}}},

    // Hand-edited matrices.
    {.Name = "RowNamesDifferingOnlyInCase",
     .Files = {Source(Replace(kSource, "U2,", "u1,"))},
     .Error = "Error: ratings.csv:3: The row named \"u1\" was already existing."},
    {.Name = "ColumnNamesDifferingOnlyInCase",
     .Files = {Items(Replace(kItems, "item,I1,I2,I3", "item,I1,i1,I3"))},
     .Error = "Error: items.csv:3: The column named \"i1\" was already existing."},
    {.Name = "ValueBeyondTheLastColumn",
     .Files = {Source(Replace(kSource, "U2,,1,", "U2,,1,,5"))},
     .Error = "Error: ratings.csv:3: The line has a value in field 5, but the header names only 3 "
              "columns."},
    {.Name = "NonSquareSimilarityMatrix",
     .Files = {Users("users' similarities\ncomputed\nuser,U1,U2\nU1,1.0,0.8\nU2,0.8,1.0\n"
                     "U3,0.2,0.3\nend of matrix\n\n")},
     .Error = "Error: users.csv: The similarity matrix is not square: it has 3 rows and 2 "
              "columns."},
    {.Name = "ColumnsInAnotherOrderThanRows",
     .Files = {Items(Replace(kItems, "item,I1,I2,I3", "item,I1,I3,I2"))},
     .Error = "Error: items.csv: The similarity matrix's column 2 is named \"I3\", but its row 2 "
              "is named \"I2\"; the columns must bear the row names in the same order."},

    // Settings.
    {.Name = "NonNumericThreshold",
     .Arguments = Args("abc"),
     .Error = "Error: threshold \"abc\" is not a valid number"},
    {.Name = "NeighbourLimitBeyond32Bits",
     .Arguments = Args("0.5", "2147483648"),
     .Error = "Error: neighborssize \"2147483648\" is not a whole number from -2147483648 to "
              "2147483647"},

    // Outputs that cannot or must not be written.
    {.Name = "GraphPathIsDirectory",
     .Error = "Error: Cannot create file \"ratings.xml\": it is a directory.",
     .Directory = "ratings.xml"},
    {.Name = "PagePathIsDirectory",
     .Error = "Error: Cannot create file \"ratings.html\": it is a directory.",
     .Directory = "ratings.html",
     .GraphWritten = true},
    {.Name = "OutputPathIsAnInput",
     .Files = {{"ratings.xml", kItems}},
     .Arguments = {"ratings.csv", "users.csv", "./ratings.xml", "0.5", "0", "show"},
     .Error =
         "Error: output file \"ratings.xml\" would overwrite the input file \"./ratings.xml\""},
    // Sixty users alike make a document of over 200 kB; the limit stops its write after 64 kB.
    {.Name = "WriteFailsPartWay",
     .Files = {Made("users.csv", [] { return SimilarityFile("user", "U", 60); })},
     .Error = "Error: Cannot create file \"ratings.xml\": File too large.",
     .FileSizeLimit = 64 << 10},
};

void WriteInputs(const fs::path& folder, const std::vector<TFile>& files) {
    WriteBytes(folder / "ratings.csv", kSource);
    WriteBytes(folder / "users.csv", kUsers);
    WriteBytes(folder / "items.csv", kItems);
    for (const TFile& file : files) WriteBytes(folder / file.Name, file.Content());
}

void WriteEarlierOutputs(const fs::path& folder) {
    for (const char* output : {"ratings.xml", "ratings.html"})
        if (!fs::exists(folder / output)) WriteBytes(folder / output, std::string(kEarlierOutput));
}

// The files that differ between two snapshots, by name only: some inputs are too large to print.
std::string Differences(const TSnapshot& expected, const TSnapshot& actual) {
    std::string differences;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            differences += name + " is missing\n";
        else if (found->second != bytes)
            differences += name + " differs (" + std::to_string(found->second.size()) +
                           " bytes instead of " + std::to_string(bytes.size()) + ")\n";
    }
    for (const auto& [name, bytes] : actual)
        if (expected.count(name) == 0) differences += name + " is new\n";
    return differences;
}

using testing_support::LastLine;

// The settings that make the program's file systems refuse unnamed files, with the refusals
// counted in log. The address sanitizer would refuse a library loaded before its own.
std::vector<std::string> WithoutUnnamedFiles(const fs::path& log) {
    return {"LD_PRELOAD=" ORBITRELLE_NO_UNNAMED_FILES, "ORBITRELLE_REFUSALS=" + log.string(),
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// What xmllint finds wrong with the file as XML, or nothing when it is well-formed (it still
// names the undeclared xlink: prefix, which is no error of the document's XML).
std::string XmlErrors(const fs::path& file) {
    const fs::path report = file.string() + ".xmllint";
    const std::string command = std::string(ORBITRELLE_XMLLINT) + " --noout --nonet '" +
                                file.string() + "' 2>'" + report.string() + "'";
    const int status = std::system(command.c_str());
    std::string errors = status == 0 ? "" : "xmllint: " + ReadBytes(report);
    fs::remove(report);
    return errors;
}

// The page as an XML file beside it: its one HTML element without an end tag, <param>, closed.
fs::path PageAsXml(const fs::path& page) {
    const fs::path xml = page.string() + ".as.xml";
    WriteBytes(xml, Replace(ReadBytes(page), "\">\r\n    </applet>", "\" />\r\n    </applet>"));
    return xml;
}

class BadInputTest : public ::testing::TestWithParam<TBadInput> {
  protected:
    // Runs the case in a fresh folder; with earlierOutputs, files stand at both output paths
    // first and must be left as they are unless the run succeeds.
    void Check(bool earlierOutputs, bool unnamedFilesRefused = false) {
        const TBadInput& c = GetParam();
        TTempDir logs;
        const fs::path refusals = logs.Path() / "refusals";
        TTempDir folder;
        WriteInputs(folder.Path(), c.Files);
        if (c.Directory != nullptr) fs::create_directory(folder.Path() / c.Directory);
        if (earlierOutputs) WriteEarlierOutputs(folder.Path());
        TSnapshot expected = Snapshot(folder.Path());
        if (c.Error == nullptr || c.GraphWritten) {
            TTempDir clean;
            WriteInputs(clean.Path(), c.Equivalent);
            const TRunResult reference = RunProgram(clean.Path(), c.Arguments);
            ASSERT_EQ(0, reference.ExitStatus) << reference.Stderr;
            expected["ratings.xml"] = ReadBytes(clean.Path() / "ratings.xml");
            for (const auto& [from, to] : c.Labels) {
                expected["ratings.xml"] =
                    Replace(expected["ratings.xml"], "<label>" + from + "</label>",
                            "<label>" + to + "</label>");
            }
            if (c.Error == nullptr)
                expected["ratings.html"] = ReadBytes(clean.Path() / "ratings.html");
        }

        const TRunResult result =
            RunProgramWithLimits(folder.Path(), c.Arguments,
                                 {.FileSize = c.FileSizeLimit,
                                  .Environment = unnamedFilesRefused ? WithoutUnnamedFiles(refusals)
                                                                     : std::vector<std::string>()});
        if (unnamedFilesRefused && c.Directory == nullptr) {
            EXPECT_TRUE(fs::exists(refusals)) << "the file system was never asked";
        }

        EXPECT_EQ("", result.Stdout);
        if (c.Error != nullptr) {
            EXPECT_EQ(2, result.ExitStatus);
            EXPECT_EQ(std::string(c.Error) + "\n", LastLine(result.Stderr));
        } else {
            EXPECT_EQ(0, result.ExitStatus);
            EXPECT_NE(std::string::npos, result.Stderr.find(kSuccess)) << result.Stderr;
        }
        EXPECT_EQ("", Differences(expected, Snapshot(folder.Path())));
        if (c.Error == nullptr) {
            EXPECT_EQ("", XmlErrors(folder.Path() / "ratings.xml"));
            EXPECT_EQ("", XmlErrors(PageAsXml(folder.Path() / "ratings.html")));
        }
    }
};

TEST_P(BadInputTest, InEmptyFolder) { Check(false); }
TEST_P(BadInputTest, OverEarlierOutputs) { Check(true); }

INSTANTIATE_TEST_SUITE_P(Catalogue, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The cases that save, or fail to, again where the file system makes no file without a name:
// the named temporary files that stand in go on every path.
class NoUnnamedFilesTest : public BadInputTest {};

TEST_P(NoUnnamedFilesTest, OverEarlierOutputs) { Check(true, true); }

std::vector<TBadInput> CasesThatSave() {
    std::vector<TBadInput> cases;
    for (const TBadInput& c : kCases) {
        const std::string_view name = c.Name;
        if (name == "EmptySourceFile" || name == "Windows1252Names" ||
            name == "GraphPathIsDirectory" || name == "PagePathIsDirectory" ||
            name == "WriteFailsPartWay")
            cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, NoUnnamedFilesTest, ::testing::ValuesIn(CasesThatSave()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Far more memory than the limit allows, needed at once for the file or for its table: the run
// reports it and names the file, instead of being killed.
TEST(OutOfMemoryTest, NamesTheFileBeingLoaded) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    constexpr rlim_t kLimit = rlim_t{48} << 20;
    static const struct {
        TFile File;
        const char* Error;
    } cases[] = {
        {Made("ratings.csv", [] { return std::string(std::size_t{64} << 20, ','); }),
         "Error: Not enough memory to load file \"ratings.csv\" (67108864 bytes)."},
        {Made("ratings.csv", [] { return WideMatrix(3000, false); }),
         "Error: out of memory while loading \"ratings.csv\""},
        {Made("items.csv", [] { return WideMatrix(3000, true); }),
         "Error: Not enough memory to load the similarity file \"items.csv\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.Name);
        TTempDir folder;
        WriteInputs(folder.Path(), {c.File});
        WriteEarlierOutputs(folder.Path());
        const TSnapshot before = Snapshot(folder.Path());

        const TRunResult result =
            RunProgramWithLimits(folder.Path(), Args(), {.AddressSpace = kLimit});

        EXPECT_EQ(2, result.ExitStatus);
        EXPECT_EQ(std::string(c.Error) + "\n", LastLine(result.Stderr));
        EXPECT_EQ("", Differences(before, Snapshot(folder.Path())));
    }
}

// Describes an output file against the bytes it may hold.
std::string Holds(const std::string& bytes, const std::string& newBytes) {
    if (bytes == kEarlierOutput) return "old";
    if (bytes == newBytes) return "new";
    return "a torn file of " + std::to_string(bytes.size()) + " bytes";
}

// Waits for the text on the program's stderr, for the start of a step ("(3/7)").
std::chrono::steady_clock::time_point WaitFor(const TStartedProgram& program,
                                              std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (program.Stderr().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no " + std::string(text));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return std::chrono::steady_clock::now();
}

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool OffersUnnamedFiles(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Runs of some 20 MB of document, started over earlier outputs, and what a finished run writes.
class TInterruptedRuns {
  public:
    static constexpr int kSteps = 7;

    TInterruptedRuns() {
        TTempDir clean;
        WriteInputs(clean.Path());
        TStartedProgram reference(clean.Path(), Args("0.5", "0", "no"));
        for (int step = 1; step <= kSteps; ++step)
            FStepStart[step - 1] = WaitFor(reference, StepMark(step));
        EXPECT_EQ(0, reference.Wait().ExitStatus);
        const auto end = std::chrono::steady_clock::now();
        for (int step = 1; step <= kSteps; ++step)
            FStepLength[step - 1] =
                (step == kSteps ? end : FStepStart[step]) - FStepStart[step - 1];
        FNewGraph = ReadBytes(clean.Path() / "ratings.xml");
        FNewPage = ReadBytes(clean.Path() / "ratings.html");
    }

    static std::string StepMark(int step) { return "(" + std::to_string(step) + "/7)"; }

    static void WriteInputs(const fs::path& folder) {
        constexpr int kNodes = 300;
        WriteBytes(folder / "ratings.csv", DenseSource(kNodes, kNodes));
        WriteBytes(folder / "users.csv", SimilarityFile("user", "U", kNodes));
        WriteBytes(folder / "items.csv", SimilarityFile("item", "I", kNodes));
        WriteEarlierOutputs(folder);
    }

    std::chrono::microseconds StepLength(int step) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(FStepLength[step - 1]);
    }

    // Each output holds its old bytes or the whole new ones, the page new only after the
    // document. When strict (files are made without a name), a file beside them can only be a
    // whole new one killed in the moment between its link to a temporary name and the rename
    // over the old file, which the next run removes; a partly written one never.
    void CheckOutputs(const fs::path& folder, bool strict) const {
        const std::string graph = Holds(ReadBytes(folder / "ratings.xml"), FNewGraph);
        const std::string page = Holds(ReadBytes(folder / "ratings.html"), FNewPage);
        EXPECT_NE(graph.substr(0, 6), "a torn") << graph;
        EXPECT_NE(page.substr(0, 6), "a torn") << page;
        if (page == "new") {
            EXPECT_EQ("new", graph);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "ratings.csv" || name == "users.csv" || name == "items.csv" ||
                name == "ratings.xml" || name == "ratings.html")
                continue;
            // A temporary file is named so that nothing takes it for an output.
            const bool ofGraph = name.starts_with("ratings.xml.tmp-");
            EXPECT_TRUE(ofGraph || name.starts_with("ratings.html.tmp-")) << name;
            if (strict) {
                EXPECT_EQ("new", Holds(ReadBytes(entry.path()), ofGraph ? FNewGraph : FNewPage))
                    << name << " is left behind";
            }
            EXPECT_FALSE(name.ends_with(".xml") || name.ends_with(".html")) << name;
        }
    }

  private:
    std::chrono::steady_clock::time_point FStepStart[kSteps];
    std::chrono::steady_clock::duration FStepLength[kSteps];
    std::string FNewGraph;
    std::string FNewPage;
};

// Killed at random moments while it saves, the run leaves at each output path the old file or
// the whole new one, never a part, and (where files can be made without a name) nothing else.
TEST(InterruptedSaveTest, KilledLeavesTheOldOrTheWholeNewFileAndNothingElse) {
    const TInterruptedRuns runs;
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Within the first three quarters of a save's time, so most kills land before its end.
    std::uniform_int_distribution<long long> delay(0, runs.StepLength(7).count() * 3 / 4);
    int killed = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        TTempDir folder;
        TInterruptedRuns::WriteInputs(folder.Path());
        TStartedProgram program(folder.Path(), Args("0.5", "0", "no"));
        WaitFor(program, TInterruptedRuns::StepMark(7));
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        program.Kill();
        const TRunResult result = program.Wait();
        if (result.ExitStatus == 128 + SIGKILL)
            ++killed;
        else
            EXPECT_EQ(0, result.ExitStatus) << result.Stderr;
        runs.CheckOutputs(folder.Path(), OffersUnnamedFiles(folder.Path()));
    }
    EXPECT_GT(killed, 0) << "every run ended before the kill";
}

// What a run killed outright leaves (a whole temporary file under its own name, beside the
// output) the next run that writes the output removes; a temporary file that a running writer
// holds, and names that only look like temporary ones, it leaves.
TEST(InterruptedSaveTest, ALaterRunRemovesTheLeftoversOfAKilledRun) {
    TTempDir folder;
    WriteInputs(folder.Path(), {});
    const std::vector<std::string> leftovers = {"ratings.xml.tmp-Ab12Cd",
                                                "ratings.html.tmp-zzzzzz"};
    const std::vector<std::string> kept = {"ratings.xml.tmp-live00", "ratings.xml.tmp-abcde",
                                           "ratings.xml.tmp-abc.ef", "other.xml.tmp-abcdef"};
    for (const std::string& name : leftovers) WriteBytes(folder.Path() / name, "a whole file");
    for (const std::string& name : kept) WriteBytes(folder.Path() / name, "kept");
    const int live = open((folder.Path() / kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(0, flock(live, LOCK_EX));

    const TRunResult result = RunProgram(folder.Path(), Args());
    close(live);
    EXPECT_EQ(0, result.ExitStatus) << result.Stderr;
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(folder.Path() / name));
    for (const std::string& name : kept) EXPECT_EQ("kept", ReadBytes(folder.Path() / name));
}

// Interrupted by SIGINT, SIGTERM or SIGHUP at a random moment of each step, the run stops at
// once with "Error: interrupted" on a line of its own and status 128 + the signal, leaving the
// old or the whole new outputs and no other file, whether or not the file system makes files
// without a name.
class InterruptedRunTest : public ::testing::TestWithParam<bool> {};

TEST_P(InterruptedRunTest, StopsLeavingTheOldOrTheWholeNewFileAndNothingElse) {
    const bool unnamedFilesRefused = GetParam();
    const TInterruptedRuns runs;
    TTempDir logs;
    const fs::path refusals = logs.Path() / "refusals";
    const TLimits settings = {.Environment = unnamedFilesRefused ? WithoutUnnamedFiles(refusals)
                                                                 : std::vector<std::string>()};
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int interrupted = 0;
    for (int step = 1; step <= TInterruptedRuns::kSteps; ++step) {
        std::uniform_int_distribution<long long> delay(0, runs.StepLength(step).count());
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", signal " + std::to_string(signal));
            TTempDir folder;
            TInterruptedRuns::WriteInputs(folder.Path());
            TStartedProgram program(folder.Path(), Args("0.5", "0", "no"), settings);
            WaitFor(program, TInterruptedRuns::StepMark(step));
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            program.Signal(signal);
            const TRunResult result = program.Wait();
            if (result.ExitStatus == 0) {
                EXPECT_NE(std::string::npos, result.Stderr.find(kSuccess));
            } else {
                ++interrupted;
                EXPECT_EQ(128 + signal, result.ExitStatus);
                EXPECT_TRUE(result.Stderr.ends_with("\nError: interrupted\n"))
                    << result.Stderr.substr(result.Stderr.size() -
                                            std::min<std::size_t>(result.Stderr.size(), 80));
            }
            runs.CheckOutputs(folder.Path(), true);
        }
    }
    EXPECT_GT(interrupted, 0) << "every run ended before the signal";
    if (unnamedFilesRefused) {
        EXPECT_TRUE(fs::exists(refusals)) << "the file system was never asked for unnamed files";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, InterruptedRunTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "WithoutUnnamedFiles" : "WithUnnamedFiles";
                         });

// With its console on a pipe that nobody reads, so that the program waits to write its
// progress, a signal still ends it at once: what it would say is dropped, not waited for.
TEST(InterruptedConsoleTest, EndsAtOnceWhenNobodyReadsTheConsole) {
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    constexpr int kPipeBytes = 4096;  // the least a pipe holds; the run writes far more
    ASSERT_EQ(kPipeBytes, fcntl(ends[0], F_SETPIPE_SZ, kPipeBytes));
    TTempDir folder;
    TInterruptedRuns::WriteInputs(folder.Path());
    TStartedProgram program(folder.Path(), Args("0.5", "0", "no"), {.Stderr = ends[1]});
    close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int queued = 0; queued < kPipeBytes - 64;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the console never filled";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(0, ioctl(ends[0], FIONREAD, &queued));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // until it waits to write

    program.Signal(SIGTERM);
    const std::optional<TRunResult> result = program.WaitAtMost(std::chrono::seconds(2));
    close(ends[0]);
    ASSERT_TRUE(result.has_value()) << "still running 2 s after SIGTERM";
    EXPECT_EQ(128 + SIGTERM, result->ExitStatus);
    EXPECT_EQ(kEarlierOutput, ReadBytes(folder.Path() / "ratings.xml"));
}

}  // namespace
}  // namespace orbitrelle::e2e
