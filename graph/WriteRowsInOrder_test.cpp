#include "graph/WriteRowsInOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbitrelle {
namespace {

// Row r writes r % 3 lines "r.k"; rows in failing raise after their first line.
struct TRun {
    std::string Document;
    std::string Console;
    std::string Error;
};

TRun Write(int rows, std::size_t cellsPerRow, const std::vector<int>& failing) {
    TRun run;
    TStringList document;
    document.Add("head");
    TConsole console(&run.Console);
    try {
        WriteRowsInOrder(document, rows, cellsPerRow, console, [&](int row, TStringList& lines) {
            for (int k = 0; k < row % 3 + 1; ++k) {
                lines.Add(std::to_string(row) + "." + std::to_string(k));
                if (std::find(failing.begin(), failing.end(), row) != failing.end())
                    throw std::runtime_error("row " + std::to_string(row));
            }
        });
    } catch (const std::runtime_error& e) {
        run.Error = e.what();
    }
    run.Document = document.Text();
    return run;
}

// What writing row after row on one thread leaves.
TRun WriteRowAfterRow(int rows, const std::vector<int>& failing) {
    TRun run;
    TConsole console(&run.Console);
    run.Document = "head\r\n";
    for (int row = 0; row < rows; ++row) {
        bool failed = false;
        for (int k = 0; k < row % 3 + 1 && !failed; ++k) {
            run.Document += std::to_string(row) + "." + std::to_string(k) + "\r\n";
            failed = std::find(failing.begin(), failing.end(), row) != failing.end();
        }
        if (failed) {
            run.Error = "row " + std::to_string(row);
            break;
        }
        console.PhaseProgress(static_cast<double>(100 * row) / rows);
    }
    return run;
}

TEST(WriteRowsInOrderTest, LeavesWhatWritingRowAfterRowLeaves) {
    // A row as costly as a thread's share puts every row on a thread of its own; small rows
    // put them all on the calling thread.
    static const struct {
        int rows;
        std::size_t cellsPerRow;
        std::vector<int> failing;
    } cases[] = {
        {0, kStepsPerThread, {}},
        {1, kStepsPerThread, {}},
        {1000, kStepsPerThread, {}},
        {1000, 1, {}},
        {1000, kStepsPerThread, {998}},
        {1000, kStepsPerThread, {0}},
        // The first failing row in row order wins, whichever thread fails first.
        {1000, kStepsPerThread, {731, 5, 999}},
        {1000, 1, {731, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.cellsPerRow));
        const TRun expected = WriteRowAfterRow(c.rows, c.failing);
        const TRun actual = Write(c.rows, c.cellsPerRow, c.failing);
        EXPECT_EQ(actual.Document, expected.Document);
        EXPECT_EQ(actual.Console, expected.Console);
        EXPECT_EQ(actual.Error, expected.Error);
    }
}

// A console that raises (a host stopping the run) ends the writing with its error while the next
// batch is being made, after the rows it has shown.
TEST(WriteRowsInOrderTest, AConsoleThatRaisesEndsTheWriting) {
    for (const int shown : {1, 40, 999}) {
        SCOPED_TRACE(shown);
        int progress = 0;
        TConsole console([&](std::string_view) {
            if (++progress == shown) throw std::runtime_error("stopped");
        });
        TStringList document;
        EXPECT_THROW(
            WriteRowsInOrder(document, 1000, kStepsPerThread, console,
                             [](int row, TStringList& lines) { lines.Add(std::to_string(row)); }),
            std::runtime_error);
        ASSERT_GE(document.Count(), shown);
        for (int row = 0; row < document.Count(); ++row)
            EXPECT_EQ(document[row], std::to_string(row));
    }
}

}  // namespace
}  // namespace orbitrelle
