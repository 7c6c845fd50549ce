#pragma once

#include <cstddef>
#include <ostream>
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
// [--user-item-edges] [--all-edges] GRAPH.xml [OUTPUT], options anywhere. Writes OUTPUT in the
// format of its extension (.html or .htm, .svg, .png, .graphml, in any case), by default
// GRAPH.view.html beside the input, then names it on log. The drawn formats keep the
// limits.MostSimilarityEdges strongest similarity edges unless --all-edges, saying on log how
// many were left out; pictures leave out many user-item edges unless --user-item-edges
// (PictureOf). For an input of kLargeInputBytes or more, each long phase (reading, grouping,
// layout, writing) is announced on log and timed. Returns 0; 1 after the usage text for a wrong
// argument count or an unknown option; 2 after "Error: ..." on a line of its own, with
// FILE:LINE: before the reason where the input's line is known, or "Error: out of memory while
// ..." naming the phase. --help and --version print the usage and the version on output
// instead (0, or 2 when output cannot take them).
int RunView(const std::vector<std::string>& arguments, std::ostream& log, TConsole& output,
            const ViewLimits& limits = {});

inline constexpr std::size_t kLargeInputBytes = 256 * 1024;

}  // namespace orbitrelle
