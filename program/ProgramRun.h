#pragma once

#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/Exceptions.h"

namespace orbitrelle {

// What the programs of the suite share in a run: the start block, the names of files on the
// console, the refusal to write over an input, and the report of an error that ends the run.

inline constexpr std::string_view kRule =
    "======================================================================\n";

// A blank line, the rule, the banner (lines of text), the rule, a blank line.
void WriteStartBlock(TConsole& console, std::string_view banner);

// "  \"name\"" on a line of its own.
void WriteNameLine(TConsole& console, std::string_view name);

// Raises Exception "output file \"o\" would overwrite the input file \"i\"" for the first output
// that names an input, as text or as the same existing file.
void RefuseOverwritingInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs);

// Raises Exception "\"input\" is no regular file, so no output is named after it: how." when
// input is a pipe, a device or a socket (/dev/stdin, a FIFO): the name would be made in /dev or
// beside the FIFO. Nothing for a missing file or a folder, whose reading says what is wrong.
void RefuseNamingAfter(const std::string& input, std::string_view how);

// Writes text, what a user asked the program for (its help, its version), on output: 0, or 2
// after "Error: cannot write the standard output: reason" on the console when output did not
// take it whole.
int Answer(TConsole& console, TConsole& output, std::string_view text);

// work()'s result, work being a step of a run that concerns file (empty for none): an error
// raised in it whose context names no file gets file, and memory running out in it is raised as
// EOutOfMemory(outOfMemory), what the run was doing, the one place where it becomes an error of
// the system.
template <typename Work>
decltype(auto) InStep(const std::string& file, const std::string& outOfMemory, Work&& work) {
    try {
        return work();
    } catch (Exception& error) {
        if (error.Context().File.empty()) error.Context().File = file;
        throw;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(outOfMemory);
    }
}

// An error of the system as the report prints it after "Error: ": its location (file and line
// unless the message names its file, row, column, as far as known), then its message.
std::string DescribeError(const Exception& error);

// run's status, or 2 when it raised: the error is printed as "Error: " and its location (file
// and line unless the message names its file, row, column, as far as known) and message on a
// line of its own; one from outside the system's own errors as "Error: internal error: ...",
// memory running out outside any step as "Error: out of memory".
int RunReportingErrors(TConsole& console, const std::function<int()>& run);

}  // namespace orbitrelle
