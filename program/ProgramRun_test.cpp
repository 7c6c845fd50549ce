/*
 * Drives RunReportingErrors with functions that throw or return, and compares the console text and
 * the status. The console writes into a string, so the whole report can be matched exactly. Some
 * rows nest InStep inside the run, which shows how a step adds its file or its wording to an error
 * before the outer handler prints it.
 */
#include "program/ProgramRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/Console.h"
#include "platform/Exceptions.h"

namespace orbitrelle {
namespace {

// What the three programs print for an error that ends a run, wherever it was raised: the
// location as far as known, memory running out as the step words it, and a fault of the program
// itself never passed off as one of the input.
TEST(RunReportingErrorsTest, ReportsEachErrorOnALineOfItsOwn) {
    const struct {
        const char* Name;
        std::function<void()> Raise;
        std::string Report;
    } cases[] = {
        {"file and line", [] { throw LineError("malformed XML", "g.xml", 8); },
         "Error: g.xml:8: malformed XML\n"},
        {"file without a line", [] { throw LineError("no graph", "g.xml", 0); },
         "Error: g.xml: no graph\n"},
        {"row and column",
         [] {
             Exception error = LineError("not a number", "s.csv", 3);
             error.Context().Row = "r";
             error.Context().Column = "c";
             throw error;
         },
         "Error: s.csv:3: row \"r\", column \"c\": not a number\n"},
        {"the step names the file",
         [] {
             InStep("in.xml", "out of memory while reading",
                    [] { throw LineError("a second node", "", 4); });
         },
         "Error: in.xml:4: a second node\n"},
        {"the error's own file stays",
         [] {
             InStep("in.xml", "out of memory while reading",
                    [] { throw LineError("bad", "other.csv", 2); });
         },
         "Error: other.csv:2: bad\n"},
        {"a message that names its file",
         [] {
             // The message already quotes the file, so the report puts no "in.xml: " in front of
             // it.
             InStep("in.xml", "out of memory while reading",
                    [] { throw EFOpenError("in.xml", "No such file or directory"); });
         },
         "Error: Cannot open file \"in.xml\": No such file or directory.\n"},
        {"memory in a step",
         [] {
             // The step turns bad_alloc into an error with its own wording and adds no file to it,
             // so no location is printed.
             InStep("in.xml", "out of memory while reading \"in.xml\"",
                    [] { throw std::bad_alloc(); });
         },
         "Error: out of memory while reading \"in.xml\"\n"},
        {"memory outside any step", [] { throw std::bad_alloc(); }, "Error: out of memory\n"},
        {"a fault of the program in a step",
         [] {
             // out_of_range is neither an Exception of the system nor bad_alloc, so it passes
             // through both steps unchanged to the last handler.
             InStep("in.xml", "out of memory while reading",
                    [] { throw std::out_of_range("vector::at"); });
         },
         "Error: internal error: vector::at\n"},
    };
    for (const auto& c : cases) {
        std::string written;
        TConsole console(&written);
        EXPECT_EQ(RunReportingErrors(console,
                                     [&] {
                                         c.Raise();
                                         // Gives the lambda its int result; a row that failed to
                                         // throw would end in 0 and miss the expected 2.
                                         return 0;
                                     }),
                  2)
            << c.Name;
        EXPECT_EQ(written, c.Report) << c.Name;
    }
}

TEST(RunReportingErrorsTest, EndsAnOpenLineFirstAndPassesTheStatusOn) {
    std::string written;
    TConsole console(&written);
    EXPECT_EQ(RunReportingErrors(console,
                                 [&]() -> int {
                                     // No newline at the end: the report has to break the line
                                     // before it writes "Error: ".
                                     console.Write("Reading g.xml ...");
                                     throw LineError("malformed XML", "g.xml", 0);
                                 }),
              2);
    EXPECT_EQ(written, "Reading g.xml ...\nError: g.xml: malformed XML\n");

    written.clear();
    // A run that returns keeps its status, and nothing is printed.
    EXPECT_EQ(RunReportingErrors(console, [] { return 1; }), 1);
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace orbitrelle
