#pragma once

#include <span>

#include "sims/TopNeighbours.h"

namespace orbitrelle {

// The lists of entities 0 .. entities - 1 from candidates met apart (in the lists of the blocks
// of a set taken against each other): owners[k] is the entity of candidates[k], and each
// entity's list is its Top best candidates in NeighbourBefore order, as TopNeighbours gives them
// for the whole set when each candidate stands once. Time is the candidates times the log of
// an entity's; memory the candidates. REQUIRES: owners and candidates of one length, every owner
// within 0 .. entities - 1, top >= 1.
TTopLists MergeTopLists(int entities, std::span<const int> owners,
                        std::span<const TNeighbour> candidates, int top);

}  // namespace orbitrelle
