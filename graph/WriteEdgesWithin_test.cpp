/*
 * Checks the lines and progress figures that WriteEdgesWithin produces from a dense table, by
 * parsing small comma-separated tables and comparing document and console with exact expectations.
 * The fixed cases cover the joining of components, label rounding, empty cells and a table that is
 * not square; where an error is raised, the output written up to that point is compared too. The
 * last test generates larger tables and compares the writer on several threads with WriteRowByRow,
 * a plain sequential rendering of the same procedure. The TSparseRows overload is not exercised
 * here.
 */
#include "graph/WriteEdgesWithin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "graph/GraphTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"

namespace orbitrelle {
namespace {

using graphtest::Figure;
using graphtest::kStepEnd;
using graphtest::LinesOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The fixtures and labels below use the point; the separator is read from the environment once,
// so it is pinned before any test runs.
const bool kPointSeparator = setenv("LC_ALL", "C", 1) == 0;

// Expected line of a similarity edge, with the colour and line style that Write passes. The space
// before the equals sign of target belongs to the format and sets this line apart from a joining
// edge, which has none.
std::string SimilarityEdge(int source, int target, std::string_view label) {
    return "    <edge source=\"row_" + std::to_string(source) + "\" target =\"row_" +
           std::to_string(target) + "\"><label>" + std::string(label) +
           "</label><style><line linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" "
           "/></style></edge>";
}

std::string JoiningEdge(int source, int target) {
    return "    <edge source=\"row_" + std::to_string(source) + "\" target=\"row_" +
           std::to_string(target) +
           "\"><label></label><style><line linewidth=\"0\" linestyle=\"dotted\" "
           "colour=\"white\" /></style></edge>";
}

// Symmetric. Against a threshold of 0.45 the pairs above it are (0, 1) with 0.90 and (2, 3) with
// 0.50, which leaves two components of two nodes and node 4 without an edge.
const char kFiveUsers[] =
    ",U0,U1,U2,U3,U4\n"
    "U0,1.00,0.90,0.20,0.10,0.00\n"
    "U1,0.90,1.00,0.30,0.20,0.10\n"
    "U2,0.20,0.30,1.00,0.50,0.20\n"
    "U3,0.10,0.20,0.50,1.00,0.30\n"
    "U4,0.00,0.10,0.20,0.30,1.00\n";

// Owned by the test rather than by Write, so the lines and figures written before an exception can
// still be inspected after it.
struct Output {
    TStringList document;
    std::string console;
};

// Appends to run, so each case needs a fresh Output. An exception from the table or the writer
// passes through to the caller.
void Write(Output& run, const std::string& text, double threshold, bool showIsolated) {
    TStringList lines;
    lines.SetText(text);
    const TZytoPrimitiveTable table(lines);
    TConsole console(&run.console);
    WriteEdgesWithin(run.document, table, threshold, "row_", "#ff0000", "line", showIsolated,
                     console);
}

TEST(WriteEdgesWithinTest, FiveUsersWithAndWithoutShow) {
    // setenv returns 0 on success; if the pin failed, the test stops here instead of reporting
    // every label as a mismatch.
    ASSERT_TRUE(kPointSeparator);
    // One figure per row, 100 * i / 5 for i from 0 to 4, then the end of the step. The joining
    // edges add no figures, so the same text serves both runs.
    const std::string figures = Figure(" 0.00") + Figure("20.00") + Figure("40.00") +
                                Figure("60.00") + Figure("80.00") + kStepEnd;

    Output shown;
    Write(shown, kFiveUsers, 0.45, true);
    // Spelled out in full rather than through the helpers, so a slip in SimilarityEdge or
    // JoiningEdge can't hide a change of format.
    EXPECT_THAT(
        LinesOf(shown.document),
        ElementsAre("    <edge source=\"row_0\" target =\"row_1\"><label>0.90</label><style>"
                    "<line linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" />"
                    "</style></edge>",
                    "    <edge source=\"row_2\" target =\"row_3\"><label>0.50</label><style>"
                    "<line linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" />"
                    "</style></edge>",
                    "    <edge source=\"row_1\" target=\"row_2\"><label></label><style>"
                    "<line linewidth=\"0\" linestyle=\"dotted\" colour=\"white\" />"
                    "</style></edge>",
                    ""));
    EXPECT_EQ(figures, shown.console);

    Output hidden;
    // Without show isolated node 4 takes part. The traversal visits 0 and 1, joins 1 to 2, visits
    // 2 and 3, then joins 3 to 4; in the run above it ended at node 3, since node 4 was counted as
    // isolated.
    Write(hidden, kFiveUsers, 0.45, false);
    EXPECT_THAT(LinesOf(hidden.document),
                ElementsAre(SimilarityEdge(0, 1, "0.90"), SimilarityEdge(2, 3, "0.50"),
                            JoiningEdge(1, 2), JoiningEdge(3, 4), ""));
    EXPECT_EQ(figures, hidden.console);
}

// With no rows there is no progress figure and no node to start a traversal from; what remains is
// the closing empty line and the end of the step, whichever way isolated nodes are treated.
TEST(WriteEdgesWithinTest, EmptyTableEndsTheStepAtOnce) {
    for (bool showIsolated : {false, true}) {
        TZytoPrimitiveTable table;
        TStringList document;
        std::string captured;
        TConsole console(&captured);
        WriteEdgesWithin(document, table, 0.5, "row_", "#ff0000", "line", showIsolated, console);
        EXPECT_EQ(kStepEnd, captured) << showIsolated;
        EXPECT_THAT(LinesOf(document), ElementsAre("")) << showIsolated;
    }
}

// Traversal and joining: which nodes are chained, in which order, and which are left alone.
TEST(WriteEdgesWithinTest, JoiningEdges) {
    static const struct {
        const char* name;
        const char* table;
        double threshold;
        bool showIsolated;
        // The whole document in order: similarity edges by row, joining edges as the traversal
        // meets them, then the closing empty line.
        std::vector<std::string> lines;
    } cases[] = {
        {"one component gets no joining edge",
         ",U0,U1,U2\nU0,1,0.9,0.1\nU1,0.9,1,0.8\nU2,0.1,0.8,1\n",
         0.5,
         false,
         {SimilarityEdge(0, 1, "0.90"), SimilarityEdge(1, 2, "0.80"), ""}},
        // The last visited node is the highest index, so the search wraps to the lowest free one.
        {"search wraps",
         ",U0,U1,U2,U3\nU0,1,0,0,0\nU1,0,1,0,0.9\nU2,0,0,1,0\nU3,0,0.9,0,1\n",
         0.5,
         false,
         {SimilarityEdge(1, 3, "0.90"), JoiningEdge(0, 1), JoiningEdge(3, 2), ""}},
        // Node 0 is isolated: the traversal starts at node 1, and the wrapping search from node 4
        // passes over node 0 to node 2.
        {"leading isolated node is skipped",
         ",U0,U1,U2,U3,U4\nU0,1,0,0,0,0\nU1,0,1,0,0,0.9\nU2,0,0,1,0.8,0\nU3,0,0,0.8,1,0\n"
         "U4,0,0.9,0,0,1\n",
         0.5,
         true,
         {SimilarityEdge(1, 4, "0.90"), SimilarityEdge(2, 3, "0.80"), JoiningEdge(4, 2), ""}},
        {"all isolated with show: no traversal",
         ",U0,U1,U2\nU0,1,0,0\nU1,0,1,0\nU2,0,0,1\n",
         0.5,
         true,
         {""}},
        {"all isolated without show: chained in order",
         ",U0,U1,U2\nU0,1,0,0\nU1,0,1,0\nU2,0,0,1\n",
         0.5,
         false,
         {JoiningEdge(0, 1), JoiningEdge(1, 2), ""}},
        // Isolated nodes 1 and 3 are neither traversed nor the target of the search from node 2.
        {"isolated nodes never joined",
         ",U0,U1,U2,U3,U4,U5\nU0,1,0,0.7,0,0,0\nU1,0,1,0,0,0,0\nU2,0.7,0,1,0,0,0\n"
         "U3,0,0,0,1,0,0\nU4,0,0,0,0,1,0.6\nU5,0,0,0,0,0.6,1\n",
         0.5,
         true,
         {SimilarityEdge(0, 2, "0.70"), SimilarityEdge(4, 5, "0.60"), JoiningEdge(2, 4), ""}},
        {"threshold equal: no edge, no traversal step",
         ",U0,U1\nU0,1,0.5\nU1,0.5,1\n",
         0.5,
         false,
         {JoiningEdge(0, 1), ""}},
        {"threshold equal with show: both isolated",
         ",U0,U1\nU0,1,0.5\nU1,0.5,1\n",
         0.5,
         true,
         {""}},
        {"just above the threshold: edge and traversal step",
         ",U0,U1\nU0,1,0.51\nU1,0.51,1\n",
         0.5,
         false,
         {SimilarityEdge(0, 1, "0.51"), ""}},
        // (1, 2) is below and (2, 1) above: no similarity edge, yet the traversal from node 2
        // reaches node 1, so no joining edge either.
        {"only (i, j) makes an edge, the traversal reads (j, i)",
         ",U0,U1,U2\nU0,1,0,0.9\nU1,0,1,0.2\nU2,0.9,0.9,1\n",
         0.5,
         false,
         {SimilarityEdge(0, 2, "0.90"), ""}},
    };
    for (const auto& c : cases) {
        Output run;
        Write(run, c.table, c.threshold, c.showIsolated);
        EXPECT_THAT(LinesOf(run.document), ElementsAreArray(c.lines)) << c.name;
    }
}

// The threshold of -2 lies below each value, -1 included, so the pair is connected and the
// document holds one labelled edge and no joining edge.
TEST(WriteEdgesWithinTest, LabelsAreRoundedToTwoDecimals) {
    // The last two values pin the treatment of halves. 0.125 is exact in binary and is expected to
    // go up to 0.13; 2.675 is held as a double slightly below that decimal, yet 2.68 is expected.
    static const struct {
        const char* value;
        const char* label;
    } cases[] = {
        {"0.9", "0.90"}, {"-0.25", "-0.25"}, {"-1", "-1.00"}, {"0.125", "0.13"}, {"2.675", "2.68"},
    };
    for (const auto& c : cases) {
        Output run;
        Write(run, std::string(",U0,U1\nU0,1,") + c.value + "\nU1," + c.value + ",1\n", -2.0,
              false);
        EXPECT_THAT(LinesOf(run.document), ElementsAre(SimilarityEdge(0, 1, c.label), ""))
            << c.value;
    }
}

// The first cell without a value that the writer reads raises, naming that cell; cells it does
// not read (the diagonal, an isolated node's column, the rest of a row after its first
// neighbour while looking for isolated nodes) may be empty.
TEST(WriteEdgesWithinTest, UnavailableCells) {
    // The threshold is 0.5 throughout. Where an error is expected, lines lacks the closing empty
    // line and console lacks the step end, since the exception leaves the writer before either is
    // written.
    static const struct {
        const char* name;
        const char* table;
        bool showIsolated;
        const char* row;  // nullptr: no error
        const char* column;
        std::vector<std::string> lines;
        // Shows the phase that failed. An empty cell in row 1 above the diagonal stops the figures
        // after 0.00, because a row's figure follows its edges; an error in the isolation check or
        // the traversal comes after the figures of all three rows.
        std::string console;
    } cases[] = {
        {"above the diagonal, in row order",
         ",U0,U1,U2\nU0,1,0.9,0.1\nU1,,1,\nU2,0.1,,1\n",
         false,
         "U1",
         "U2",
         {SimilarityEdge(0, 1, "0.90")},
         Figure(" 0.00")},
        {"below the diagonal, read by the traversal",
         ",U0,U1,U2\nU0,1,0.9,0.1\nU1,0.9,1,0.1\nU2,,0.1,1\n",
         false,
         "U2",
         "U0",
         {SimilarityEdge(0, 1, "0.90"), JoiningEdge(1, 2)},
         Figure(" 0.00") + Figure("33.33") + Figure("66.67")},
        {"below the diagonal, read by the isolation check",
         ",U0,U1,U2\nU0,1,0.1,0.1\nU1,,1,0.9\nU2,0.1,0.9,1\n",
         true,
         "U1",
         "U0",
         {SimilarityEdge(1, 2, "0.90")},
         Figure(" 0.00") + Figure("33.33") + Figure("66.67")},
        {"the diagonal is never read",
         ",U0,U1\nU0,,0.9\nU1,0.9,\n",
         false,
         nullptr,
         nullptr,
         {SimilarityEdge(0, 1, "0.90"), ""},
         Figure(" 0.00") + Figure("50.00") + kStepEnd},
        // Node 1 is isolated; row 2's isolation check stops at (2, 0) and the traversal skips
        // column 1, so the empty cell (2, 1) is never read.
        {"an isolated node's column is not read",
         ",U0,U1,U2\nU0,1,0.1,0.9\nU1,0.1,1,0.1\nU2,0.9,,1\n",
         true,
         nullptr,
         nullptr,
         {SimilarityEdge(0, 2, "0.90"), ""},
         Figure(" 0.00") + Figure("33.33") + Figure("66.67") + kStepEnd},
        {"the same cell without show",
         ",U0,U1,U2\nU0,1,0.1,0.9\nU1,0.1,1,0.1\nU2,0.9,,1\n",
         false,
         "U2",
         "U1",
         {SimilarityEdge(0, 2, "0.90")},
         Figure(" 0.00") + Figure("33.33") + Figure("66.67")},
    };
    for (const auto& c : cases) {
        Output run;
        if (c.row == nullptr) {
            Write(run, c.table, 0.5, c.showIsolated);
        } else {
            try {
                Write(run, c.table, 0.5, c.showIsolated);
                // Reached when Write returns normally; without it a case that expects an error
                // would pass silently if its lines happened to match.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EInvalidArgument& e) {
                EXPECT_STREQ("The cell's value is unavailable.", e.what()) << c.name;
                // value_or turns a context without a row or column into a plain mismatch instead
                // of a read of an empty optional.
                EXPECT_EQ(c.row, e.Context().Row.value_or("-")) << c.name;
                EXPECT_EQ(c.column, e.Context().Column.value_or("-")) << c.name;
            }
        }
        // Compared after an error as well, so the output must break off at exactly the expected
        // place.
        EXPECT_THAT(LinesOf(run.document), ElementsAreArray(c.lines)) << c.name;
        EXPECT_EQ(c.console, run.console) << c.name;
    }
}

// Three rows but two columns. The empty document and console show that the check comes ahead of
// the first edge and the first progress figure.
TEST(WriteEdgesWithinTest, TableThatIsNotSquareIsRefusedBeforeWriting) {
    Output run;
    EXPECT_THROW(Write(run, ",U0,U1\nU0,1,0.9\nU1,0.9,1\nU2,0.1,0.1\n", 0.5, false), Exception);
    EXPECT_EQ(0, run.document.Count());
    EXPECT_EQ("", run.console);
}

// The writer step by step as a single thread reads it: the similarity edges row after row,
// the isolation check row after row, then the traversal reading each row it takes.
void WriteRowByRow(TStringList& document, const TZytoPrimitiveTable& table, double threshold,
                   bool showIsolated, TConsole& console) {
    const int n = table.GetRowCount();
    // Takes int and size_t indices alike. ReadCellValue raises for an empty cell, so the order of
    // the calls to this lambda decides which cell the error names.
    const auto value = [&](auto i, auto j) {
        const int row = static_cast<int>(i);
        return ReadCellValue(table, table.RowCells(row), row, static_cast<int>(j));
    };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            char label[32];
            // The cell is read before it is compared, so an empty one raises whatever its
            // neighbours hold. The generated tables have 0.9 as their one value above the
            // threshold, so the rounding of snprintf can't differ from the writer's label.
            std::snprintf(label, sizeof label, "%.2f", value(i, j));
            if (value(i, j) > threshold) document.Add(SimilarityEdge(i, j, label));
        }
        // Comes after the row's edges, so a row that raises prints no figure.
        console.PhaseProgress(static_cast<double>(100 * i) / n);
    }
    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<bool> isolated(count, false), reached(count, false);
    std::vector<std::size_t> queue;
    std::size_t isolatedCount = 0;
    // Without show isolated the loop doesn't run, and all flags stay clear.
    for (std::size_t i = 0; i < count && showIsolated; ++i) {
        isolated[i] = true;
        // The flag doubles as the loop condition, so reading stops at the row's first edge and
        // later empty cells go unnoticed. The test j == i comes first and keeps the diagonal
        // unread.
        for (std::size_t j = 0; j < count && isolated[i]; ++j)
            isolated[i] = j == i || !(value(i, j) > threshold);
        isolatedCount += isolated[i];
    }
    // The traversal starts at the lowest node that is not isolated. If there is none, the queue
    // stays empty and the loop below doesn't start, because isolatedCount already equals count.
    for (std::size_t i = 0; i < count; ++i) {
        if (isolated[i]) continue;
        queue.push_back(i);
        reached[i] = true;
        break;
    }
    std::size_t head = 0;
    std::size_t last = 0;
    // Each node enters the queue once, so head is also the number of visited nodes.
    while (head + isolatedCount < count) {
        while (head < queue.size()) {
            last = queue[head++];
            for (std::size_t j = 0; j < count; ++j) {
                // The order of the tests matters: the reached flag comes last, so the cell is read
                // even for a node already queued. The writer reads its rows without regard to
                // reached nodes, and an empty cell must raise in both.
                if (j != last && !isolated[j] && value(last, j) > threshold && !reached[j]) {
                    queue.push_back(j);
                    reached[j] = true;
                }
            }
        }
        if (head + isolatedCount >= count) break;
        std::size_t k = last;
        // Ends because the check above leaves at least one node that is neither isolated nor
        // reached. With count 4 and last 3 the first candidate is (3 + 1) % 4 = 0.
        do k = (k + 1) % count;
        while (isolated[k] || reached[k]);
        document.Add(JoiningEdge(static_cast<int>(last), static_cast<int>(k)));
        queue.push_back(k);
        reached[k] = true;
    }
    console.PhaseEnded();
    document.Add("");
    console.Write("\n");
}

// Tables read on several threads, with clusters, isolated nodes and, in some, empty cells above
// and below the diagonal.
TEST(WriteEdgesWithinTest, TablesOnThreadsMatchTheRowByRowProcedure) {
    const TForcedRanges forced(4);
    // A fixed seed, so a failing round can be repeated with the same tables.
    std::mt19937 random(4242);
    for (int round = 0; round < 6; ++round) {
        // Sizes run from 60 to 95 in steps of 7. The number of empty cells goes 0, 0, 1, 1, 2, 2
        // while show isolated alternates, so each number is tried with it and without it.
        const int n = 60 + round * 7;
        const bool showIsolated = round % 2 == 0;
        const int emptyCells = round / 2;  // 0, 1 or 2
        std::string text;
        for (int j = 0; j < n; ++j) text += ",n" + std::to_string(j);
        text += "\n";
        // Weak values are below 0.5 and print as 0.500 at most, which does not exceed the
        // threshold; edges come from the strong cells alone.
        std::uniform_real_distribution<double> low(0.0, 0.5);
        // Each cell is drawn by itself, so the table is not symmetric. With 60 nodes a row has
        // about 1.8 strong cells on average, and roughly one row in six has none off the diagonal
        // (0.97 to the power 59 is about 0.17).
        std::bernoulli_distribution strong(0.03);
        std::uniform_int_distribution<int> anyCell(0, n * n - 1);
        std::vector<int> empty;
        // A cell is numbered i * n + j. The draws may repeat or fall on the diagonal, so a round
        // can have fewer empty cells that matter than emptyCells, and may raise no error at all.
        for (int k = 0; k < emptyCells; ++k) empty.push_back(anyCell(random));
        for (int i = 0; i < n; ++i) {
            text += "n" + std::to_string(i);
            for (int j = 0; j < n; ++j) {
                text += ',';
                // The comma is already written, so skipping the value leaves an empty field and
                // keeps the later columns in place.
                if (std::find(empty.begin(), empty.end(), i * n + j) != empty.end()) continue;
                char field[32];
                std::snprintf(field, sizeof field, "%.3f", strong(random) ? 0.9 : low(random));
                text += field;
            }
            text += "\n";
        }
        SCOPED_TRACE("round " + std::to_string(round));
        TStringList lines;
        lines.SetText(text);
        const TZytoPrimitiveTable table(lines);
        // Stays empty for a run that raises nothing, so an error in just one of the two runs shows
        // as a difference.
        std::string message[2];
        Output runs[2];
        // Run 0 is the writer under test, run 1 the row-by-row procedure, both on the same table.
        for (int k = 0; k < 2; ++k) {
            TConsole console(&runs[k].console);
            try {
                if (k == 0)
                    WriteEdgesWithin(runs[k].document, table, 0.5, "row_", "#ff0000", "line",
                                     showIsolated, console);
                else
                    WriteRowByRow(runs[k].document, table, 0.5, showIsolated, console);
            } catch (const EInvalidArgument& e) {
                message[k] = *e.Context().Row + "/" + *e.Context().Column;
            }
        }
        EXPECT_EQ(message[0], message[1]);
        // Holds for rounds that raised as well: both runs must have written the same lines and
        // figures before the error.
        EXPECT_EQ(LinesOf(runs[0].document), LinesOf(runs[1].document));
        EXPECT_EQ(runs[0].console, runs[1].console);
    }
}

}  // namespace
}  // namespace orbitrelle
