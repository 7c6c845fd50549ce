#pragma once

#include <vector>

#include "lists/TRatingList.h"
#include "table/TSparseRows.h"

namespace orbitrelle {

// The nodes of one kind that stay in the graph, in their order: Kept[n] is the node numbered n
// in the graph, NodeOf[k] the graph's number of node k, -1 when it was left out.
struct TKeptNodes {
    std::vector<int> NodeOf;
    std::vector<int> Kept;
};

struct TKeptUsersAndItems {
    TKeptNodes Users;
    TKeptNodes Items;
};

// The pruning of a similarity matrix's unconnected nodes (PruneUnconnectedNodes) on the rows of
// cells above the threshold: a user or item stays when its row is not empty, or, with
// showIsolated, when it has a rating with an item (a user) whose row is not empty. Time grows
// with the users, the items and the ratings.
TKeptUsersAndItems PruneListedNodes(const TSparseRows& users, const TSparseRows& items,
                                    const TRatingList& ratings, bool showIsolated);

// The rows of the kept nodes, their cells' columns renumbered. REQUIRES: a kept node's cells
// are in kept columns (as they are for symmetric rows, where a node with a cell is kept).
TSparseRows KeptRows(const TSparseRows& rows, const TKeptNodes& kept);

}  // namespace orbitrelle
