#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"

namespace orbitrelle {

// What the programs of the suite share in a run: the start block, the names of files on the
// console, the refusal to write over an input, and the report of an error that ends the run.

inline constexpr std::string_view kRule =
    "======================================================================\n";

// A blank line, the rule, the banner (lines of text), the rule, a blank line.
void WriteStartBlock(TConsole& console, std::string_view banner);

// The text in double quotes.
std::string Quoted(std::string_view text);

// "  \"name\"" on a line of its own.
void WriteNameLine(TConsole& console, std::string_view name);

// Raises Exception "output file \"o\" would overwrite the input file \"i\"" for the first output
// that names an input, as text or as the same existing file.
void RefuseOverwritingInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs);

// Where the run stands, for the error report: the file that a failure belongs to when the code
// that fails cannot know it, and what the run was doing should memory run out.
struct TRunState {
    std::string File;
    std::string Activity;

    void Enter(std::string file, std::string activity);
};

// run's status, or 2 when it raised: the error is printed as "Error: " and its location (file,
// line, row, column as far as known) and message on a line of its own; one from outside the
// system's own errors as "Error: internal error: ...", out of memory as "Error: out of memory
// while <activity>".
int RunReportingErrors(TConsole& console, TRunState& state, const std::function<int()>& run);

}  // namespace orbitrelle
