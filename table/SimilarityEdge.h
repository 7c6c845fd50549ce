#pragma once

namespace orbitrelle {

// What makes a similarity edge, the one rule that the pruning (which keeps the nodes that have
// one) and the edge writer (which writes them) share: nodes row and column of a similarity table
// are joined when they are two different nodes and their cell is strictly above the threshold;
// a similarity equal to it makes none. read() gives the cell's value and is called only off the
// diagonal, so a diagonal cell is never read (it may be empty).
template <typename Read>
bool IsSimilarityEdge(int row, int column, double threshold, Read&& read) {
    return row != column && read() > threshold;
}

}  // namespace orbitrelle
