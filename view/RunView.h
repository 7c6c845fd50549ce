#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace orbitrelle {

// One run of orbitrelle-view on its arguments (without the program name): GRAPH.xml [OUTPUT].
// Writes OUTPUT in the format of its extension (.html or .htm, .svg, .png, .graphml, in any
// case), by default GRAPH.view.html beside the input, then names it on log. For an input of
// kLargeInputBytes or more, each long phase (reading, layout, writing) is announced on log and
// timed. Returns 0; 1 after the usage text for a wrong argument count; 2 after "Error: ..." on
// a line of its own, with FILE:LINE: before the reason where the input's line is known.
int RunView(const std::vector<std::string>& arguments, std::ostream& log);

inline constexpr std::size_t kLargeInputBytes = 256 * 1024;

}  // namespace orbitrelle
