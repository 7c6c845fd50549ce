#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Console.h"

namespace orbitrelle {

// A page draws a million edges in the time a person waits for it; user-item edges start hidden
// when there are many, so a million similarity edges is what it shows at first.
inline constexpr std::size_t kMostDrawnSimilarityEdges = 1'000'000;

// What a run keeps to; tests lower it to meet it at small sizes.
struct ViewLimits {
    std::size_t MostSimilarityEdges = kMostDrawnSimilarityEdges;
};

// One run of orbitrelle-view on its arguments (without the program name):
// [--user-item-edges] [--all-edges] GRAPH.xml [OUTPUT]..., options anywhere. Reads the input and
// lays it out once, then writes each OUTPUT in the format of its extension (.html or .htm, .svg,
// .png, .graphml, in any case; by default GRAPH.view.html beside the input), the drawn ones in
// their order first, then the GraphML ones, naming each on console as it is written; each output
// is the one a run of its own writes. The drawn formats keep the limits.MostSimilarityEdges
// strongest similarity edges unless --all-edges, saying on console how many were left out;
// GraphML keeps every edge, with the groups and positions of the drawn graph. Pictures leave out
// many user-item edges unless --user-item-edges (PictureOf). For an input of kLargeInputBytes or
// more, each long phase (reading, grouping, layout, writing) is announced on console and timed.
// Every extension is checked before the input is read. Returns 0; 1 after the usage text without
// an input or with an unknown option; 2 after the error as RunReportingErrors reports it, the
// input's name and line before the reason where the document is at fault, "out of memory while
// ..." naming the phase. --help and --version print the usage and the version on output instead
// (0, or 2 when output cannot take them).
int RunView(const std::vector<std::string>& arguments, TConsole& console, TConsole& output,
            const ViewLimits& limits = {});

inline constexpr std::size_t kLargeInputBytes = 256 * 1024;

}  // namespace orbitrelle
