#include "view/RunView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

#include "testing/ChildProgram.h"
#include "testing/FolderFiles.h"
#include "testing/Sanitizers.h"
#include "testing/TTempDir.h"
#include "view/drawing/SvgEdgesOfKind.h"

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace fs = std::filesystem;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The pieces counted here, "<edge " and a single quotation mark, cannot overlap
// themselves. An empty piece would match at every position and at the end, giving the length of
// text plus one.
std::size_t CountOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// GoogleTest makes a new fixture object for each test, so no file, log or output carries over from
// one test to another.
class RunViewTest : public ::testing::Test {
  protected:
    // The tests work on a copy because a run without an OUTPUT writes beside its input, which
    // would otherwise be the folder of fixtures.
    void SetUp() override {
        sample = (dir / "ratings.xml").string();
        fs::copy_file(ORBITRELLE_VIEW_FIXTURES "/sample.xml", sample);
    }

    // Empties log first, so that it holds the messages of the latest run only and tests can
    // compare it whole. The output string is not emptied: it gathers over the runs of a test,
    // which lets one check at the end cover several runs, and a test that looks at single runs has
    // to clear it itself.
    int Run(const std::vector<std::string>& arguments, const ViewLimits& limits = {}) {
        log.clear();
        TConsole console(&log);
        TConsole standardOutput(&output);
        return RunView(arguments, console, standardOutput, limits);
    }

    // Must stay declared before dir: members are initialised in the order of their declaration,
    // and dir takes its value from this one.
    testing_support::TTempDir folder{"orbitrelle-view"};
    fs::path dir = folder.Path();
    std::string sample;
    std::string log;
    std::string output;  // the standard output
};

// The names mix upper and lower case and include one with two dots, where only the last part,
// .graphml, decides the format. Each output is recognised by its first bytes.
TEST_F(RunViewTest, WritesTheFormatOfTheOutputsExtension) {
    static const struct {
        const char* Name;
        std::string_view Start;
    } cases[] = {
        {"page.html", "<!DOCTYPE html>\n"},
        {"PAGE.HTM", "<!DOCTYPE html>\n"},
        {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\""},
        {"picture.Png", "\x89PNG\r\n\x1A\n"},
        {"for.desktop.graphml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml "},
    };
    for (const auto& c : cases) {
        // This local variable hides the fixture's member of the same name, which holds the
        // standard output.
        const std::string output = (dir / c.Name).string();
        EXPECT_EQ(Run({sample, output}), 0) << log;
        // The whole log is compared, so an additional message of any kind fails the test.
        EXPECT_EQ(log, "Wrote " + output + "\n");  // a small graph shows no progress
        EXPECT_THAT(ReadBytes(output), StartsWith(std::string(c.Start))) << c.Name;
    }
}

// Covers the names where replacing an extension can go wrong: a dot in the folder's name is not
// the file's extension, and a name that starts with its only dot has none, so .hidden is kept
// whole and becomes .hidden.view.html.
TEST_F(RunViewTest, WritesThePageBesideTheInputByDefault) {
    fs::create_directory(dir / "v1.2");
    static const struct {
        const char* Input;
        const char* Output;
    } cases[] = {
        {"ratings.xml", "ratings.view.html"},
        {"v1.2/graph", "v1.2/graph.view.html"},
        {"v1.2/.hidden", "v1.2/.hidden.view.html"},
    };
    for (const auto& c : cases) {
        const std::string input = (dir / c.Input).string();
        // The first case is the sample itself, which is already in place; copy_file reports an
        // error when source and target are the same file.
        if (input != sample) fs::copy_file(sample, input);
        EXPECT_EQ(Run({input}), 0) << log;
        EXPECT_TRUE(fs::exists(dir / c.Output)) << c.Input;
    }
}

// Each case expects the complete log, so the error has to be the only thing written. Where a case
// has a missing input and a wrong extension at once, the extension is what gets reported, which
// shows that the outputs are checked before the input is opened.
TEST_F(RunViewTest, ReportsErrorsWithStatus2) {
    const std::string broken = (dir / "broken.xml").string();
    std::string text = ReadBytes(sample);
    // The wrong tag is as long as the right one, 8 characters, and holds no line break, so
    // everything after it stays on its line.
    text.replace(text.find("</label>"), 8, "</lable>");  // in the first node, line 8
    WriteBytes(broken, text);
    const std::string missing = (dir / "missing.xml").string();
    const std::string html = (dir / "out.html").string();
    static const std::string kFormats = "is none of .html, .svg, .png, .graphml\n";

    // Not static, unlike the tables of other tests: the texts hold paths in this test's own
    // temporary folder.
    const struct {
        std::vector<std::string> Arguments;
        std::string Log;
    } cases[] = {
        {{broken, html}, "Error: " + broken + ":8: malformed XML: Start-end tags mismatch\n"},
        {{missing}, "Error: Cannot open file \"" + missing + "\": No such file or directory.\n"},
        {{sample, "out.pdf"},
         "Error: cannot write \"out.pdf\": the extension \".pdf\" " + kFormats},
        {{sample, "out"}, "Error: cannot write \"out\": the extension \"\" " + kFormats},
        {{missing, "out.txt"},
         "Error: cannot write \"out.txt\": the extension \".txt\" " + kFormats},
        {{sample, (dir / "no/such/dir.svg").string()},
         "Error: Cannot create file \"" + (dir / "no/such/dir.svg").string() +
             "\": No such file or directory.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Arguments), 2) << c.Log;
        EXPECT_EQ(log, c.Log);
    }
    // The broken document was given this output, and failing while reading must not leave a page
    // behind, not even an empty one.
    EXPECT_FALSE(fs::exists(html));
}

// An output that names the input, as text, by another path or through a link, is refused
// before anything is read or written.
TEST_F(RunViewTest, RefusesToWriteOverItsInput) {
    // The input is named .html so that it is also a valid output name; with .xml the run would
    // stop at the check of the extension and never come to the comparison of the files.
    const fs::path input = dir / "same.html";
    fs::copy_file(sample, input);
    fs::create_hard_link(input, dir / "hard.html");
    fs::create_symlink(input, dir / "soft.html");
    const std::string before = ReadBytes(input.string());
    // The four spellings are the same text, the same file through a "." in the path, a second
    // directory entry for the same file, and a symbolic link to it. Only the first could be found
    // by comparing strings.
    for (const std::string& output : {input.string(), (dir / "." / "same.html").string(),
                                      (dir / "hard.html").string(), (dir / "soft.html").string()}) {
        EXPECT_EQ(Run({input.string(), output}), 2) << output;
        // The message quotes the output as it was given and not the file it leads to, so the user
        // can find the argument at fault.
        EXPECT_EQ(log, "Error: output file \"" + output + "\" would overwrite the input file \"" +
                           input.string() + "\"\n");
        // Compared after every spelling, so that a failure points to the one that damaged the
        // input.
        EXPECT_EQ(ReadBytes(input.string()), before);
    }
    // The link must still be a link: a run that put a regular file in its place would leave the
    // input's bytes intact and pass the checks above.
    EXPECT_TRUE(fs::is_symlink(dir / "soft.html"));
}

// Three ways to get status 1: no argument at all, a known option without an input, and an option
// one letter short of a known one, given with a valid input so that only the option can be the
// reason.
TEST_F(RunViewTest, ShowsTheUsageForAWrongArgumentCountOrAnUnknownOption) {
    EXPECT_EQ(Run({}), 1);
    EXPECT_THAT(log, StartsWith("Usage: orbitrelle-view [OPTION]... GRAPH.xml [OUTPUT]...\n"));
    EXPECT_THAT(log, HasSubstr("\n  --user-item-edges "));
    EXPECT_THAT(log, HasSubstr("\n  --all-edges "));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--user-item-edges"}, {"--user-item-edge", sample}}) {
        EXPECT_EQ(Run(arguments), 1) << arguments.back();
        EXPECT_THAT(log, StartsWith("Usage: "));
    }
    // Run never clears this string, so the one check covers all three runs: usage shown for a
    // mistake goes to the console alone.
    EXPECT_EQ(output, "");
}

// Asked for, the usage and the version go to the standard output, alone, whatever follows.
TEST_F(RunViewTest, HelpAndVersionOnTheStandardOutput) {
    // In the second list --help comes after an input and before an output whose extension would be
    // refused, yet the status stays 0: the request wins over every other argument.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {sample, "--help", "a.txt", "b", "c"}}) {
        // Needed because the string would still hold the usage of the previous round, and
        // StartsWith would pass on that old text.
        output.clear();
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_EQ(log, "");
        EXPECT_THAT(output,
                    StartsWith("Usage: orbitrelle-view [OPTION]... GRAPH.xml [OUTPUT]...\n"));
        EXPECT_THAT(output, HasSubstr("\n  --version "));
    }
    output.clear();
    EXPECT_EQ(Run({"--version", sample}), 0);
    EXPECT_EQ(log, "");
    EXPECT_THAT(output, StartsWith("Orbitrelle-view "));
    EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "ratings.xml");
}

// Every one of 150 users rated every one of 140 items: 21,000 user-item edges, a few too many to
// draw in a picture; the users are chained by similarity edges.
std::string RatedByAll() {
    std::string text = "<GraphXML><graph id=\"all\">\n";
    for (int u = 0; u < 150; ++u) text += "<node name=\"row_" + std::to_string(u) + "\"/>\n";
    for (int i = 0; i < 140; ++i) text += "<node name=\"column_" + std::to_string(i) + "\"/>\n";
    for (int u = 0; u < 150; ++u) {
        // The first user has nobody before it, so 150 users make 149 chain edges, the number the
        // test below expects among users.
        if (u > 0) {
            text += "<edge source=\"row_" + std::to_string(u - 1) + "\" target=\"row_" +
                    std::to_string(u) + "\"><label>0.9</label></edge>\n";
        }
        for (int i = 0; i < 140; ++i) {
            text += "<edge source=\"row_" + std::to_string(u) + "\" target=\"column_" +
                    std::to_string(i) + "\"/>\n";
        }
    }
    return text + "</graph></GraphXML>\n";
}

// The same graph is written three times: as a picture by default, as a picture with the option,
// and as a page. The 21,000 edge lines of some 40 bytes exceed kLargeInputBytes (262,144), so
// progress lines appear in the log too and the checks look for a part of it instead of comparing
// it whole.
TEST_F(RunViewTest, PicturesDrawManyUserItemEdgesOnlyWhenAsked) {
    const std::string input = (dir / "all.xml").string();
    WriteBytes(input, RatedByAll());
    const std::string svg = (dir / "all.svg").string();

    ASSERT_EQ(Run({input, svg}), 0) << log;
    EXPECT_THAT(log, HasSubstr("The picture leaves out the 21000 user-item edges, more than 20000 "
                               "(--user-item-edges draws them)\n"));
    EXPECT_EQ(SvgEdgesOfKind(ReadBytes(svg), "user-item"), 0u);
    // Similarity edges must remain when the user-item edges are dropped, so an empty picture
    // cannot pass.
    EXPECT_EQ(SvgEdgesOfKind(ReadBytes(svg), "among-users"), 149u);

    // Writes to the same file again, so the count below also shows that the earlier picture was
    // replaced.
    ASSERT_EQ(Run({"--user-item-edges", input, svg}), 0) << log;
    EXPECT_THAT(log, Not(HasSubstr("leaves out")));
    EXPECT_EQ(SvgEdgesOfKind(ReadBytes(svg), "user-item"), 21000u);

    // The page holds them all, to show when asked.
    const std::string html = (dir / "all.html").string();
    ASSERT_EQ(Run({input, html}), 0) << log;
    EXPECT_THAT(log, Not(HasSubstr("leaves out")));
}

TEST_F(RunViewTest, DrawsTheStrongestSimilarityEdgesUnlessAskedForAll) {
    // The sample holds 4 similarity edges; a run that draws at most 2 leaves out the weakest 2.
    const ViewLimits limits{.MostSimilarityEdges = 2};
    const auto run = [&](const std::vector<std::string>& arguments) {
        return Run(arguments, limits);
    };
    const std::string svg = (dir / "strong.svg").string();
    const auto similarLines = [&] {
        const std::string picture = ReadBytes(svg);
        return SvgEdgesOfKind(picture, "among-users") + SvgEdgesOfKind(picture, "among-items");
    };
    ASSERT_EQ(run({sample, svg}), 0) << log;
    EXPECT_EQ(log,
              "Left out the 2 weakest similarity edges, keeping the 2 strongest: more are too "
              "many to draw (--all-edges keeps them all)\nWrote " +
                  svg + "\n");
    EXPECT_EQ(similarLines(), 2u);
    // The similar users kept are Ann and Bo (0.90), not Tom and Dee (0.50): the edge starts at one
    // of their places, to whole pixels.
    const std::string picture = ReadBytes(svg);
    const auto start = [&](const std::string& node) {
        // The node's shape, which holds its id after its place.
        const std::size_t at = picture.rfind("<circle", picture.find(" id=\"" + node + "\">"));
        const auto number = [&](const std::string& name) {
            const std::size_t from = picture.find(name + "=\"", at) + name.size() + 2;
            return std::to_string(std::lround(std::stod(picture.substr(from, 12))));
        };
        return "M" + number("cx") + " " + number("cy") + "l";
    };
    const std::size_t users = picture.find("<g class=\"among-users\"");
    const std::string edge = picture.substr(users, picture.find("</g>", users) - users);
    EXPECT_TRUE(edge.find(start("node-0")) != std::string::npos ||
                edge.find(start("node-1")) != std::string::npos)
        << edge;

    ASSERT_EQ(run({sample, "--all-edges", svg}), 0) << log;
    EXPECT_EQ(log, "Wrote " + svg + "\n");
    EXPECT_EQ(similarLines(), 4u);

    // GraphML is for tools that take any size: it keeps every edge.
    const std::string graphml = (dir / "all.graphml").string();
    ASSERT_EQ(run({sample, graphml}), 0) << log;
    EXPECT_EQ(log, "Wrote " + graphml + "\n");
    EXPECT_EQ(CountOf(ReadBytes(graphml), "<edge "), 12u);
}

// The GraphML output is named first on purpose. The drawn formats need the graph without its
// weakest edges and GraphML needs it whole, so the run has to write in an order of its own and
// restore the graph in between; the separate runs then show whether anything of one output's work
// leaked into another.
TEST_F(RunViewTest, WritesSeveralOutputsInOneRunAsSeparateRunsDo) {
    // At most 2 of the sample's 4 similarity edges drawn: GraphML keeps them all all the same.
    const ViewLimits limits{.MostSimilarityEdges = 2};
    const auto run = [&](const std::vector<std::string>& arguments) {
        return Run(arguments, limits);
    };
    const std::vector<std::string> names = {"one.graphml", "one.svg", "one.html", "one.png"};
    std::vector<std::string> outputs;
    for (const std::string& name : names) outputs.push_back((dir / name).string());
    std::vector<std::string> arguments = {sample};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    ASSERT_EQ(run(arguments), 0) << log;
    // The outputs are reported as 1, 2, 3 and then 0: drawn ones in the order given, GraphML last.
    // The message about edges left out appears once, not once for each drawn output.
    EXPECT_EQ(log,
              "Left out the 2 weakest similarity edges, keeping the 2 strongest: more are too "
              "many to draw (--all-edges keeps them all)\nWrote " +
                  outputs[1] + "\nWrote " + outputs[2] + "\nWrote " + outputs[3] + "\nWrote " +
                  outputs[0] + "\n");

    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string alone = (dir / ("alone-" + names[i])).string();
        ASSERT_EQ(run({sample, alone}), 0) << log;
        EXPECT_EQ(ReadBytes(outputs[i]), ReadBytes(alone)) << names[i];
    }
    EXPECT_EQ(CountOf(ReadBytes(outputs[0]), "<edge "), 12u);
}

// The program itself, run in folder with the address space limited to limit bytes; returns the
// exit status and what it wrote on stderr. A run that hangs is killed after two minutes, which no
// status of the program is.
std::pair<int, std::string> RunLimited(const fs::path& folder,
                                       const std::vector<std::string>& arguments, rlim_t limit) {
    // The folder is the child's working directory, so arguments can be bare file names, and error
    // messages quote them in that short form.
    testing_support::TChildProgram program(ORBITRELLE_VIEW_BINARY, folder, arguments,
                                           {.AddressSpace = limit});
    // Empty when the time ran out before the program ended.
    const std::optional<testing_support::TRunResult> result =
        program.WaitAtMost(std::chrono::minutes(2));
    if (!result) return {-1, program.Stderr() + "(hung)"};
    return {result->ExitStatus, result->Stderr};
}

TEST_F(RunViewTest, SaysOutOfMemoryAsOutOfMemory) {
    if (testing_support::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    if (testing_support::kThreadSanitizer)
        GTEST_SKIP() << "the thread sanitizer's shadow memory does not fit under the limit";
    // A million edges need more than 32 MB; as user-item edges, only a few of them shape the
    // layout.
    std::string text =
        "<GraphXML><graph id=\"big\">\n<node name=\"row_1\"/><node name=\"column_1\"/>\n";
    // One and the same edge a million times between two nodes: memory goes to the edges, while
    // nodes and layout stay tiny. Each line takes 41 bytes, so the document has about 41 million,
    // against a limit of 33,554,432.
    for (int e = 0; e < 1'000'000; ++e) {
        text += "<edge source=\"row_1\" target=\"column_1\"/>\n";
    }
    text += "</graph></GraphXML>\n";
    WriteBytes((dir / "big.xml").string(), text);
    // Assigning a new string lets go of the large buffer, which clear() would be free to keep, so
    // this process does not hold the document while the child runs.
    text = std::string();

    const auto [status, errors] = RunLimited(dir, {"big.xml", "big.graphml"}, rlim_t{32} << 20);
    EXPECT_EQ(status, 2) << errors;
    EXPECT_THAT(errors, HasSubstr("Error: out of memory while reading \"big.xml\"\n"));
    // Memory ran out in the reading phase, before any output was due, so no file may have been
    // started.
    EXPECT_FALSE(fs::exists(dir / "big.graphml"));
    // Without the limit, the same run succeeds.
    EXPECT_EQ(RunLimited(dir, {"big.xml", "big.graphml"}, RLIM_INFINITY).first, 0);
}

// The main program's document of 2,000 users and 2,000 items, some 20 MB (read in pieces side by
// side): each user rated 60 items and is alike to the next 10 users, each item to the next 10.
std::string DocumentOfTheMainProgram() {
    // With this number the loops below write 4,000 nodes, 40,000 similarity edges and 120,000
    // user-item edges.
    constexpr int kPerKind = 2000;
    std::string text = "<?xml version=\"1.0\"?>\r\n\r\n<GraphXML>\r\n  <graph id=\"big\">\r\n\r\n";
    for (const std::string prefix : {"row_", "column_"}) {
        for (int i = 0; i < kPerKind; ++i)
            text += "    <node name=\"" + prefix + std::to_string(i) + "\"><label>n" +
                    std::to_string(i) +
                    "</label><style><line colour=\"#000000\" /><fill "
                    "colour=\"#ffdddd\" xlink:href=\"row_image.png\" /></style></node>\r\n";
        text += "\r\n";
    }
    const auto edge = [&](const std::string& from, const std::string& to, const char* colour) {
        text += "    <edge source=\"" + from + "\" target =\"" + to +
                "\"><label>0.90</label>"
                "<style><line linestyle=\"line\" colour=\"" +
                colour +
                "\" linewidth=\"1\" />"
                "</style></edge>\r\n";
    };
    for (const std::string prefix : {"row_", "column_"}) {
        // The remainder closes the chain into a ring: node 1999 is joined to nodes 0 to 9. Ten
        // steps are far less than half the ring, so no pair is written twice.
        for (int i = 0; i < kPerKind; ++i)
            for (int k = 1; k <= 10; ++k)
                edge(prefix + std::to_string(i), prefix + std::to_string((i + k) % kPerKind),
                     "#ff0000");
        text += "\r\n";
    }
    // Each user rates 60 items in a row, starting 37 further on than the user before: user 1 rates
    // items 37 to 96, and user 54 rates 1998, 1999 and then 0 to 57. The 60 items of a user are
    // all different.
    for (int u = 0; u < kPerKind; ++u)
        for (int k = 0; k < 60; ++k)
            edge("row_" + std::to_string(u), "column_" + std::to_string((u * 37 + k) % kPerKind),
                 "#bbbbbb");
    return text + "\r\n  </graph>\r\n</GraphXML>\r\n";
}

// Whatever the limit on the address space, a run writes its outputs or, out of memory at any
// phase and on any thread, ends with status 2 and the message naming the phase: never killed
// by a signal, never hanging. (Named so that the ThreadSanitizer stage passes it over.)
TEST(ViewOutOfMemoryTest, EndsWithTheMessageAtAnyLimit) {
    if (testing_support::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    const testing_support::TTempDir folder{"orbitrelle-view"};
    const fs::path& dir = folder.Path();
    WriteBytes((dir / "big.xml").string(), DocumentOfTheMainProgram());
    const std::vector<std::string> arguments = {"big.xml", "big.html", "big.svg", "big.png",
                                                "big.graphml"};
    int outOfMemory = 0;
    // The limits double roughly from far too low to possibly enough, so that memory runs out at
    // different points of the run. Which limits suffice depends on the machine, so each may end
    // either way.
    for (const rlim_t megabytes : {24u, 40u, 64u, 128u, 256u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const auto [status, errors] = RunLimited(dir, arguments, megabytes << 20);
        if (status == 0) continue;
        ++outOfMemory;
        EXPECT_EQ(status, 2) << errors;
        // The message has to start a line of its own after the progress text and be the last thing
        // written; the phase it names is left open.
        EXPECT_THAT(errors, MatchesRegex("(.|\n)*\nError: out of memory while [^\n]+\n")) << errors;
    }
    // Without this the test would pass without having met a single shortage of memory.
    EXPECT_GT(outOfMemory, 0) << "no limit was too low";
}

TEST_F(RunViewTest, WritesTheSameBytesInEveryRun) {
    // 600 users in groups of similar ones, in runs of their own (each process has its own
    // addresses and threads), every output.
    std::string text = "<GraphXML><graph id=\"same\">\n";
    for (int u = 0; u < 600; ++u) text += "<node name=\"row_" + std::to_string(u) + "\"/>\n";
    // Starts at 1 because user 0 has no earlier user, and the remainder by u would divide by zero.
    for (int u = 1; u < 600; ++u) {
        for (const int v : {u - 1, u / 20 * 20, (u * 7) % u}) {
            // The label has two decimals throughout, since 50 + u % 49 runs from 50 to 98: user 48
            // gets 0.98 and user 49 gets 0.50 again.
            text += "<edge source=\"row_" + std::to_string(u) + "\" target=\"row_" +
                    std::to_string(v) + "\"><label>0." + std::to_string(50 + u % 49) +
                    "</label></edge>\n";
        }
    }
    WriteBytes((dir / "same.xml").string(), text + "</graph></GraphXML>\n");
    // The two runs write under different names, so equal bytes also mean that an output does not
    // contain its own file name.
    for (const char* output : {"same.html", "same.svg", "same.png", "same.graphml"}) {
        ASSERT_EQ(
            RunLimited(dir, {"same.xml", "first-" + std::string(output)}, RLIM_INFINITY).first, 0);
        ASSERT_EQ(RunLimited(dir, {"same.xml", output}, RLIM_INFINITY).first, 0);
        EXPECT_EQ(ReadBytes((dir / output).string()),
                  ReadBytes((dir / ("first-" + std::string(output))).string()))
            << output;
    }
}

// 2,500 users and 2,500 items in groups of 50 of similar ones, each group chained to the next by
// a joining edge, and 14 rated items per user: 5,000 nodes and 50,000 edges.
std::string LargeGraph() {
    constexpr int kPerKind = 2500;
    constexpr int kGroup = 50;
    // A fixed seed, so that the graph is the same at every run with the same standard library.
    std::mt19937 random(7);
    std::string text =
        "<?xml version=\"1.0\"?>\r\n\r\n<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">\r\n\r\n"
        "<GraphXML>\r\n  <graph id=\"large\">\r\n\r\n";
    for (const char* prefix : {"row_", "column_"}) {
        for (int i = 0; i < kPerKind; ++i) {
            text += "    <node name=\"" + std::string(prefix) + std::to_string(i) + "\"><label>" +
                    (prefix[0] == 'r' ? "U" : "I") + std::to_string(i) +
                    "</label><style><line colour=\"#000000\" /><fill colour=\"#ffdddd\" "
                    "xlink:href=\"row_image.png\" /></style></node>\r\n";
        }
    }
    // Counts every edge written, of all kinds, because the last loop fills up to a fixed total.
    int edges = 0;
    const auto edge = [&](const std::string& source, const std::string& target,
                          const std::string& label, const char* width, const char* colour) {
        text += "    <edge source=\"" + source + "\" target =\"" + target + "\"><label>" + label +
                "</label><style><line linewidth=\"" + width + "\" linestyle=\"line\" colour=\"" +
                colour + "\" /></style></edge>\r\n";
        ++edges;
    };
    for (const std::string prefix : {"row_", "column_"}) {
        std::uniform_int_distribution<int> member(0, kGroup - 1);
        for (int i = 0; i < kPerKind; ++i) {
            // Integer division rounds down to the first member of the group: node 137 gives 137 /
            // 50 * 50 = 100, so its partners come from 100 to 149. A node may draw itself or the
            // same partner twice; those edges count like any other.
            const int group = i / kGroup * kGroup;
            for (int k = 0; k < 3; ++k) {
                edge(prefix + std::to_string(i), prefix + std::to_string(group + member(random)),
                     "0.75", "1", "#ff0000");
            }
        }
        // Joins the last member of each group to the first of the next, 49 to 50, then 99 to 100:
        // 49 edges for users and 49 for items.
        for (int group = kGroup; group < kPerKind; group += kGroup) {
            edge(prefix + std::to_string(group - 1), prefix + std::to_string(group), "", "0",
                 "white");
        }
    }
    std::uniform_int_distribution<int> item(0, kPerKind - 1);
    // Goes round the users until the total is reached. 15,000 similarity and 98 joining edges are
    // there already, which leaves 34,902: 14 for each of users 0 to 2401 and 13 for each of the
    // last 98.
    for (int u = 0; edges < 50000; u = (u + 1) % kPerKind) {
        edge("row_" + std::to_string(u), "column_" + std::to_string(item(random)), "", "1",
             "#bbbbbb");
    }
    return text + "\r\n  </graph>\r\n</GraphXML>\r\n";
}

// How long it takes is measured by bench/view_phases, not here.
TEST_F(RunViewTest, DrawsA5000NodeGraphShowingProgress) {
    const std::string input = (dir / "large.xml").string();
    WriteBytes(input, LargeGraph());
    const std::string output = (dir / "large.html").string();

    ASSERT_EQ(Run({input, output}), 0) << log;

    // The pattern fixes the order of the phases and the counts of nodes and edges, but leaves the
    // numbers of groups and the times open.
    EXPECT_THAT(log, MatchesRegex("Reading .* \\.\\.\\. 5000 nodes, 50000 edges, [0-9.]+ s\n"
                                  "Finding groups of similar nodes \\.\\.\\. [0-9]+ of users, "
                                  "[0-9]+ of items, [0-9.]+ s\n"
                                  "Laying out the graph \\.\\.\\. [0-9.]+ s\n"
                                  "Writing .* \\.\\.\\. [0-9.]+ s\n"
                                  "Wrote .*\n"));
    const std::string page = ReadBytes(output);
    // Every node's label, and every edge but the joining ones: similar users and items, then
    // user-item edges.
    const std::size_t labels = page.find("\"labels\":[");
    // Stops the test here if the list is missing, since substr would throw on a position past the
    // end.
    ASSERT_NE(labels, std::string::npos);
    // Two quotation marks belong to the key and two to each of the 5,000 labels, 10,002 in all.
    // Labels such as U0 and I0 contain neither quotation marks nor brackets, so the first ] ends
    // the list.
    EXPECT_EQ(CountOf(page.substr(labels, page.find(']', labels) - labels), "\""), 2 + 2 * 5000u);
    // 2,500 nodes with 3 edges each make 7,500 for users and as many for items; 34,902 is what
    // remains of 50,000 after these and the 98 joining edges.
    EXPECT_THAT(page, HasSubstr("\"edgeCounts\":[7500,7500,34902,0]"));
}

}  // namespace
}  // namespace orbitrelle
