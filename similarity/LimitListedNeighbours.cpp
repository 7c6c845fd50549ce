#include "similarity/LimitListedNeighbours.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "similarity/CellValueQuickSort.h"
#include "table/SimilarityEdge.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

namespace {

constexpr double kDemoted = -1.0;
// A node's similarity to itself, which the lists leave out: the highest any measure gives.
constexpr double kOwnSimilarity = 1.0;
// Values further apart than this keep their order through the cells' sort: values within the
// sort's tolerance count as equal, and one partition can swap two of them at most twice that
// far apart; the rest is margin for rounding.
constexpr double kClearGap = 4 * kCellOrderTolerance;

constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string AdviceForCutLists() {
    return " Make longer lists (orbitrelle-sims --top) or accept cut lists (--accept-cut-lists).";
}

// For every cell (i, k) of a symmetric sparse table, the position of its cell (k, i).
std::vector<std::size_t> MirrorCells(const TSparseRows& rows) {
    std::vector<std::size_t> mirror(rows.Cells.size(), kNoCell);
    ParallelFor(
        static_cast<std::size_t>(rows.Rows()), 1024, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                for (std::size_t e = rows.Starts[i]; e < rows.Starts[i + 1]; ++e) {
                    const std::uint32_t k = rows.Cells[e].Column;
                    if (k < i) continue;
                    const std::span<const TSparseCell> other = rows.Row(static_cast<int>(k));
                    const auto at = std::lower_bound(
                        other.begin(), other.end(), i,
                        [](const TSparseCell& c, std::size_t column) { return c.Column < column; });
                    const std::size_t m =
                        rows.Starts[k] + static_cast<std::size_t>(at - other.begin());
                    mirror[e] = m;
                    mirror[m] = e;
                }
            }
        });
    return mirror;
}

// A cell of a row that may make an edge: its value at the row's turn, its column, its cell.
struct TCandidate {
    double Value;
    std::uint32_t Column;
    std::size_t Cell;  // kNoCell for the node's own similarity
};

class TLimit {
  public:
    TLimit(const TSimilarityLists& lists, int limit, double threshold, bool acceptCutLists,
           const std::function<std::string(int)>& describe)
        : FLists(lists),
          FKnown(lists.Known()),
          FNodes(static_cast<std::size_t>(lists.Nodes())),
          FKept(static_cast<std::size_t>(limit) + 1),
          FThreshold(threshold),
          FAccept(acceptCutLists),
          FDescribe(describe),
          FMirror(MirrorCells(FKnown)),
          FKeptByLower(FKnown.Cells.size(), 0),
          FKeptByBoth(FKnown.Cells.size(), 0) {}

    std::vector<unsigned char> Run() {
        bool decidedInFull = true;  // every row so far: all the cells it kept are known
        for (std::size_t i = 0; i < FNodes; ++i) {
            const std::size_t held = FKnown.Starts[i + 1] - FKnown.Starts[i];
            if (decidedInFull && held + 1 == FNodes) {
                RankInFull(i);
            } else {
                decidedInFull = RankByValues(i) && decidedInFull;
            }
        }
        return std::move(FKeptByBoth);
    }

  private:
    // The row's value in cell e (column k) at its turn: what the earlier row k left there.
    double ValueAtTurn(std::size_t i, std::size_t e) const {
        const TSparseCell& cell = FKnown.Cells[e];
        if (cell.Column > i || FKeptByLower[e]) return cell.Value;
        return kDemoted;
    }

    void Keep(std::size_t i, std::size_t column, std::size_t e) {
        if (column == i) return;
        if (column > i) {
            FKeptByLower[FMirror[e]] = 1;
        } else if (FKeptByLower[e]) {
            FKeptByBoth[e] = 1;
            FKeptByBoth[FMirror[e]] = 1;
        }
    }

    // Every pair of node i is known: the row as the matrix holds it, ranked by the cells' sort.
    void RankInFull(std::size_t i) {
        FValues.resize(FNodes);
        FColumns.resize(FNodes);
        const std::size_t start = FKnown.Starts[i];
        for (std::size_t k = 0; k < FNodes; ++k) {
            FColumns[k] = static_cast<std::uint32_t>(k);
            FValues[k] = k == i ? kOwnSimilarity : ValueAtTurn(i, start + (k < i ? k : k - 1));
        }
        FSort.Sort(FValues.data(), FColumns.data(), static_cast<int>(FNodes),
                   static_cast<int>(FKept));
        for (std::size_t p = 0; p < FKept; ++p) {
            const std::size_t k = FColumns[p];
            if (k != i) Keep(i, k, start + (k < i ? k : k - 1));
        }
    }

    // Decides row i from the values above the threshold; returns whether every cell it kept
    // is known (none is a cell at or below the threshold that filled the row's places).
    bool RankByValues(std::size_t i) {
        const int node = static_cast<int>(i);
        FCandidates.clear();
        if (kOwnSimilarity > FThreshold)
            FCandidates.push_back({kOwnSimilarity, static_cast<std::uint32_t>(i), kNoCell});
        std::size_t heldAfter = 0;
        for (std::size_t e = FKnown.Starts[i]; e < FKnown.Starts[i + 1]; ++e) {
            if (FKnown.Cells[e].Column > i) ++heldAfter;
            const double value = ValueAtTurn(i, e);
            if (value > FThreshold) FCandidates.push_back({value, FKnown.Cells[e].Column, e});
        }
        // What the lists leave out of this row is no higher than bound: cells after the
        // diagonal that neither list holds are at most the lowest of the node's own list.
        double bound = FThreshold;
        if (!FAccept && heldAfter + i + 1 < FNodes && FLists.MayBeCutShort(node, FThreshold))
            bound = FLists.Lowest(node);
        const auto placed = std::min(FCandidates.size(), FKept + 1);
        std::partial_sort(FCandidates.begin(),
                          FCandidates.begin() + static_cast<std::ptrdiff_t>(placed),
                          FCandidates.end(), [](const TCandidate& a, const TCandidate& b) {
                              return a.Value != b.Value ? a.Value > b.Value : a.Column < b.Column;
                          });
        std::size_t clear = 0;  // candidates that stand clear above everything left out
        while (clear < placed && FCandidates[clear].Value > bound + kClearGap) ++clear;

        if (clear >= FKept) {
            if (!FAccept && FCandidates.size() > FKept &&
                !(FCandidates[FKept - 1].Value - FCandidates[FKept].Value > kClearGap))
                RaiseTie(node, FCandidates[FKept - 1].Value);
            for (std::size_t p = 0; p < FKept; ++p)
                Keep(i, FCandidates[p].Column, FCandidates[p].Cell);
            return true;
        }
        if (bound > FThreshold) {
            throw Exception("The neighbour limit of " + FDescribe(node) + " needs " +
                            std::to_string(FKept - clear) +
                            " similarities more than its list holds: the list ends at " +
                            Number(bound) + ", above the threshold." + AdviceForCutLists());
        }
        // The cells left out fill the row's other places; candidates close above the
        // threshold may give way to them.
        if (!FAccept && clear < FCandidates.size()) RaiseTie(node, FCandidates[clear].Value);
        const std::size_t kept = std::min(FCandidates.size(), FKept);
        for (std::size_t p = 0; p < kept; ++p) Keep(i, FCandidates[p].Column, FCandidates[p].Cell);
        return kept == FKept;
    }

    [[noreturn]] void RaiseTie(int node, double value) const {
        throw Exception("The neighbour limit of " + FDescribe(node) +
                        " has to choose among similarities within 1e-06 of " + Number(value) +
                        ", and its choice depends on similarities the lists do not hold. "
                        "List every pair or accept cut lists (--accept-cut-lists).");
    }

    const TSimilarityLists& FLists;
    const TSparseRows& FKnown;
    std::size_t FNodes;
    std::size_t FKept;
    double FThreshold;
    bool FAccept;
    const std::function<std::string(int)>& FDescribe;
    std::vector<std::size_t> FMirror;
    std::vector<unsigned char> FKeptByLower;  // cell (i, k), k < i: row k kept column i
    std::vector<unsigned char> FKeptByBoth;
    std::vector<TCandidate> FCandidates;
    std::vector<double> FValues;
    std::vector<std::uint32_t> FColumns;
    TCellValueQuickSort FSort;
};

// Without the limit a pair the lists leave out is missing from the graph when it may lie
// above the threshold: when neither of its nodes' lists holds every similarity above it.
void CheckNoPairMissing(const TSimilarityLists& lists, double threshold,
                        const std::function<std::string(int)>& describe) {
    std::vector<int> cut;
    for (int node = 0; node < lists.Nodes(); ++node)
        if (lists.MayBeCutShort(node, threshold)) cut.push_back(node);
    std::vector<unsigned char> isCut(static_cast<std::size_t>(lists.Nodes()), 0);
    for (const int node : cut) isCut[static_cast<std::size_t>(node)] = 1;
    std::vector<unsigned char> known(isCut.size(), 0);  // the partners of one node at a time
    for (const int node : cut) {
        const std::span<const TSparseCell> row = lists.Known().Row(node);
        std::size_t knownCut = 0;
        for (const TSparseCell& cell : row) {
            known[cell.Column] = 1;
            knownCut += isCut[cell.Column];
        }
        if (knownCut + 1 < cut.size()) {
            for (const int other : cut) {
                if (other == node || known[static_cast<std::size_t>(other)]) continue;
                throw Exception("The lists of " + describe(node) + " and " + describe(other) +
                                " both end above the threshold (at " + Number(lists.Lowest(node)) +
                                " and " + Number(lists.Lowest(other)) +
                                "), and neither holds their similarity." + AdviceForCutLists());
            }
        }
        for (const TSparseCell& cell : row) known[cell.Column] = 0;
    }
}

// The rows of the cells whose value after the limit, value or demotion, is above threshold.
TSparseRows RowsAbove(const TSparseRows& known, const std::vector<unsigned char>* keptByBoth,
                      double threshold) {
    TSparseRows rows;
    rows.Starts.reserve(known.Starts.size());
    for (int r = 0; r < known.Rows(); ++r) {
        for (std::size_t e = known.Starts[static_cast<std::size_t>(r)];
             e < known.Starts[static_cast<std::size_t>(r) + 1]; ++e) {
            const double value =
                keptByBoth == nullptr || (*keptByBoth)[e] ? known.Cells[e].Value : kDemoted;
            if (IsSimilarityEdge(r, static_cast<int>(known.Cells[e].Column), threshold,
                                 [value] { return value; }))
                rows.Cells.push_back({known.Cells[e].Column, value});
        }
        rows.EndRow();
    }
    return rows;
}

}  // namespace

TSparseRows LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                  bool acceptCutLists,
                                  const std::function<std::string(int)>& describe) {
    const int nodes = lists.Nodes();
    if (limit <= 0 || limit >= nodes) {
        if (!acceptCutLists) CheckNoPairMissing(lists, threshold, describe);
        return RowsAbove(lists.Known(), nullptr, threshold);
    }
    // Below the demotion value every pair is an edge, so every pair has to be known.
    if (threshold < kDemoted) {
        for (int node = 0; node < nodes; ++node) {
            const std::size_t held = lists.Known().Row(node).size();
            if (held + 1 < static_cast<std::size_t>(nodes))
                throw Exception(
                    "Below -1 the threshold makes every pair an edge under the "
                    "neighbour limit, but the lists hold " +
                    std::to_string(held) + " of the " + std::to_string(nodes - 1) +
                    " similarities of " + describe(node) + ".");
        }
    }
    const std::vector<unsigned char> keptByBoth =
        TLimit(lists, limit, threshold, acceptCutLists, describe).Run();
    return RowsAbove(lists.Known(), &keptByBoth, threshold);
}

}  // namespace orbitrelle
