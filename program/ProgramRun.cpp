/*
 * Carries a program's run from its start block to its exit status. Errors travel as exceptions up
 * to RunReportingErrors, which prints them through DescribeError and ReportError and turns them
 * into status 2. The two refusals raise into that same path, while Answer reports a failed write
 * itself and returns its status directly.
 */
#include "program/ProgramRun.h"

#include <cstring>
#include <exception>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace orbitrelle {

namespace {

// "file:line: " when the file is known and the message does not name it itself, then
// "row \"r\", column \"c\": " as far as known.
std::string Location(const ErrorContext& context) {
    std::string location;
    if (!context.File.empty() && !context.NamesItsFile) {
        location += context.File;
        // A line of 0 or less counts as unknown, and the file then stands alone.
        if (context.Line > 0) location += ":" + std::to_string(context.Line);
        location += ": ";
    }
    if (context.Row) location += "row " + Quoted(*context.Row);
    if (context.Row && context.Column) location += ", ";
    if (context.Column) location += "column " + Quoted(*context.Column);
    if (context.Row || context.Column) location += ": ";
    return location;
}

void ReportError(TConsole& console, const std::string& message) {
    // Ends a line left half written, so that the error starts on its own.
    if (!console.AtLineStart()) console.Write("\n");
    console.Write("Error: " + message + "\n");
}

}  // namespace

void WriteStartBlock(TConsole& console, std::string_view banner) {
    console.Write("\n");
    console.Write(kRule);
    console.Write(banner);
    console.Write(kRule);
    console.Write("\n");
}

void WriteNameLine(TConsole& console, std::string_view name) {
    console.Write("  " + Quoted(name) + "\n");
}

void RefuseOverwritingInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs) {
    for (const std::string& output : outputs) {
        for (const std::string& input : inputs) {
            // Equal names are refused by the text alone, which also covers a file that does not
            // exist yet; SameFile is asked only when the spellings differ. Every output is held
            // against every input, and the first match raises.
            if (output == input || SameFile(output, input)) {
                throw Exception("output file " + Quoted(output) +
                                " would overwrite the input file " + Quoted(input));
            }
        }
    }
}

void RefuseNamingAfter(const std::string& input, std::string_view how) {
    if (IsSpecialFile(input))
        throw Exception(Quoted(input) + " is no regular file, so no output is named after it: " +
                        std::string(how) + ".");
}

int Answer(TConsole& console, TConsole& output, std::string_view text) {
    output.Write(text);
    // The state of output is read after the write, and the report goes to console, the other
    // stream, since output has just failed.
    if (output.WriteError() == 0) return 0;
    ReportError(console, "cannot write the standard output: " +
                             std::string(std::strerror(output.WriteError())));
    return 2;
}

std::string DescribeError(const Exception& error) {
    return Location(error.Context()) + error.Message();
}

int RunReportingErrors(TConsole& console, const std::function<int()>& run) {
    try {
        // The empty file name leaves an error's context as it was. InStep turns std::bad_alloc
        // into EOutOfMemory, so exhausted memory is reported as an error of the system and not as
        // an internal one.
        return InStep("", "out of memory", run);
    } catch (const Exception& error) {
        ReportError(console, DescribeError(error));
    } catch (const std::exception& error) {
        // Only a fault of the program itself gets here; say so rather than pass off the
        // library's text as a statement about the input.
        ReportError(console, std::string("internal error: ") + error.what());
    }
    // Reached only after a handler has printed its report; a run that returns passes its own
    // status through above.
    return 2;
}

}  // namespace orbitrelle
