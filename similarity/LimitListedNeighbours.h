#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "similarity/TSimilarityLists.h"
#include "table/TSparseRows.h"

namespace orbitrelle {

// What is done with a row whose fate the lists alone cannot settle (a list cut short above the
// threshold, or values within the cells' sort's tolerance at the cut, which the sort decides
// over the whole row).
enum class TUnsettledRows {
    Compute,  // the whole row from the row source: the matrix's graph, always
    ByLists,  // by the listed values: what is not listed is not above threshold, ties go low
    Refuse,   // raise Exception naming the node
};

// Writes the row of each of nodes as the similarity matrix holds it into rows (as many as
// nodes; Nodes() values each), bit for bit: the whole row, or with fromDiagonal its values
// from the node's own similarity on, those before it left as they are. Asked for several rows
// at once, it may compute them side by side.
using TRowSource = std::function<void(std::span<const int> nodes, bool fromDiagonal,
                                      std::vector<std::vector<double>>& rows)>;

struct TListedLimit {
    TSparseRows Rows;
    int Computed = 0;  // rows taken from the row source
    int ByLists = 0;   // nodes decided by the lists' values alone (TUnsettledRows::ByLists)
};

// The similarities above threshold that a similarity matrix holding the listed values would
// hold after the neighbour limit (ApplyNeighbourLimit): row by row, a node keeps its limit + 1
// largest cells, its own similarity (1) among them, in the order the cells' sort leaves them,
// and a pair stays where both its rows kept it; without the limit (limit <= 0 or at least the
// node count) every value above threshold. The rows are symmetric.
//
// A row that its lists settle (its kept cells stand clear of each other at the cut and of what
// the lists leave out, or every pair of it is known) is decided by the values; one they do not
// is decided as unsettled says. With Compute, rows come from source until the outcome is the
// matrix's for certain: a row whose lists may leave out a cell it would keep (a pair that
// neither list holds is no higher than what either list leaves out), a row whose cut falls
// among near-equal values (ranked by the cells' sort over the whole row, which then needs
// every earlier row's choice of it: where the values do not show it, that row is decided to
// its last kept cell, from its own computed row); with
// Refuse it raises "The neighbour limit of the user \"U7\" needs 2 similarities more ..." or
// "... has to choose among similarities within 1e-06 of ...", the first such row (describe
// names it). A threshold below 0, where the matrix's pairs without a similarity (0) make edges,
// needs every pair of a node listed, or, where the lists do not leave such pairs out
// (!undefinedUnlisted), its list ending at the threshold or below; else it raises Exception
// saying so.
//
// Time grows with the listed pairs (a sort of each row), plus for each computed row what the
// source costs and the node count; memory with the listed pairs and limit times the nodes. The
// source is asked for a row with the next rows that will likely need theirs (up to 64, within
// about 128 MB), so that it can compute them side by side; Computed counts them all.
TListedLimit LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                   TUnsettledRows unsettled, bool undefinedUnlisted,
                                   const TRowSource& source,
                                   const std::function<std::string(int)>& describe);

// The same without a row source: acceptCutLists decides ByLists, else Refuse.
TSparseRows LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                  bool acceptCutLists,
                                  const std::function<std::string(int)>& describe);

}  // namespace orbitrelle
