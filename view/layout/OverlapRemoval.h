#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "view/layout/GraphPlacement.h"

namespace orbitrelle {

// Pushes overlapping boxes apart until every two are at least half the gap apart on one axis, or
// rounds run out (where 10 rounds in a row leave no 2 % fewer pairs too close, the drawing first
// widens by 5 % about its middle): in each round,
// each pair closer than that pushes both its boxes along the axis where they overlap less, each by
// half of what leaves a gap and a half between them, and every box moves by the sum of its pushes
// at once (boxes on one spot part by their order). Returns the pairs still too close. Neighbours
// are found in a grid of cells about two boxes wide, so a round costs O(n + pairs near each other),
// side by side, the same on any number of processors; a box is looked at again only near one that
// moved or was too close in the round before. stopIfAsked, when given, is called before every
// round; what it raises ends the work, the boxes part moved.
std::size_t RemoveOverlaps(std::span<NodeBox> boxes, double gap, int rounds,
                           const std::function<void()>& stopIfAsked = {});

}  // namespace orbitrelle
