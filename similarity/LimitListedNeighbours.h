#pragma once

#include <functional>
#include <string>

#include "similarity/TSimilarityLists.h"
#include "table/TSparseRows.h"

namespace orbitrelle {

// The similarities above threshold that a similarity matrix holding the listed values would
// hold after the neighbour limit (ApplyNeighbourLimit): row by row, a node keeps its limit + 1
// largest cells, its own similarity (taken as 1) among them, in the order the cells' sort
// leaves them, and a pair stays where both its rows kept it; without the limit (limit <= 0 or
// at least the node count) every listed value above threshold. The rows are symmetric.
//
// Where a row is known in full (every pair of the node listed, the rows before it all decided)
// it is ranked exactly as the matrix's row would be. Otherwise its fate follows from the values
// alone when its kept cells stand clear of what the lists leave out and of each other; when
// they do not, the rows' outcome depends on similarities the lists do not hold, and it raises
// Exception naming the node (describe(node), e.g. "the user \"U7\"") and how many similarities
// are missing, the first such row in order. With acceptCutLists it decides by the listed values
// instead: similarities not listed count as not above threshold, ties go to the lower node.
//
// Time grows with the listed pairs (a sort of each row) plus the node count for each row known
// in full; memory with the listed pairs.
TSparseRows LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                  bool acceptCutLists,
                                  const std::function<std::string(int)>& describe);

}  // namespace orbitrelle
