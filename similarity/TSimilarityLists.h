#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "table/TSparseRows.h"

namespace orbitrelle {

// One row of a top-K similarity list: the similarity of node From to node To.
struct TListedSimilarity {
    std::uint32_t From;
    std::uint32_t To;
    double Value;
};

// The similarities of one kind that its top-K list holds, each node's list being its most
// similar other nodes. What the list leaves out of a node's list is no higher than the lowest
// value it holds there.
//
// A pair may stand in the lists of both its nodes; the value is then the one of the node with
// the lower number, as a similarity matrix's pair is read from its upper triangle. Memory grows
// with the pairs listed (twice 16 bytes each) and the nodes; time with a sort of each row.
class TSimilarityLists {
  public:
    // REQUIRES: every From and To below nodes, From != To, no (From, To) twice.
    TSimilarityLists(int nodes, std::span<const TListedSimilarity> listed);
    TSimilarityLists(const TSimilarityLists&) = delete;
    TSimilarityLists& operator=(const TSimilarityLists&) = delete;

    int Nodes() const noexcept { return FKnown.Rows(); }
    // Row r: every similarity of node r that either list of the pair holds.
    const TSparseRows& Known() const noexcept { return FKnown; }
    // The lowest value of node's own list; +infinity for an empty list.
    double Lowest(int node) const noexcept { return FLowest[static_cast<std::size_t>(node)]; }
    // Whether node's own list may stop short of similarities above threshold: it holds fewer
    // than all other nodes but one at least, as many as the longest list of the kind (the length
    // it was cut to), and its lowest value is above threshold. A shorter list was not cut by its
    // length.
    bool MayBeCutShort(int node, double threshold) const noexcept;
    // The most a similarity of node that neither list holds can be, for lists written with a
    // least value no higher than threshold: the lowest of a list that may be cut at its length,
    // else what the least value left out, and 0 for a pair without a similarity (a matrix
    // writes it so) in either case.
    double UnlistedBound(int node, double threshold) const noexcept;

  private:
    TSparseRows FKnown;
    std::vector<double> FLowest;
    std::vector<std::uint32_t> FListed;  // the length of each node's own list
    std::uint32_t FLongest = 0;
};

}  // namespace orbitrelle
