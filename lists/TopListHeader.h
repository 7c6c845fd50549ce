#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbitrelle {

// The header of a top list as orbitrelle-sims writes it, the one place its form is kept: three
// named fields, "KIND,neighbour,similarity:MEASURE" or, for numbers of N significant digits,
// "KIND,neighbour,similarity:MEASURE:digits=N" (KIND "user" or "item"). A table reader sees a
// plain header of three columns; orbitrelle --lists learns from the third how to compute a
// similarity the list leaves out exactly as the list's own values were.

// How a list was made, as its header says.
struct TTopListMaking {
    std::string Measure;  // "cosine", "pearson", "jaccard"
    int Digits = 0;       // 0: the shortest text that reads back as the same double
};

// The header line, without its line end.
std::string TopListHeader(std::string_view kind, const TTopListMaking& making);

// What the third field of a header says, or nothing when it is not of the form above (a list
// another tool wrote). The measure is any run of lower-case letters; digits 1 to 17.
std::optional<TTopListMaking> TopListMakingOf(std::string_view similarityField);

}  // namespace orbitrelle
