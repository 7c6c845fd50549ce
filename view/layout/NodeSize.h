#pragma once

#include <string_view>

#include "view/layout/GraphPlacement.h"

namespace orbitrelle {

// The size of a node drawn as an ellipse around its label in DejaVu Sans at 10 points, with a
// little room on each side, at least 0.3 x 0.25 inches: the label's width from the font's
// advance widths (a character outside ASCII as wide as a digit, one of the wide scripts as wide
// as the font is high). Returns a box at (0, 0). Cost: O(label's bytes).
NodeBox NodeSizeFor(std::string_view label);

}  // namespace orbitrelle
