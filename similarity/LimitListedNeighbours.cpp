#include "similarity/LimitListedNeighbours.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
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
                FRowUnsettled = false;
                decidedInFull = RankByValues(i) && decidedInFull;
                FByLists += FRowUnsettled ? 1 : 0;
            }
        }
        return std::move(FKeptByBoth);
    }
    // The rows that ByLists decided where the lists did not settle them (a row counted once).
    int ByLists() const noexcept { return FByLists; }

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
        const bool mayBeCut = heldAfter + i + 1 < FNodes && FLists.MayBeCutShort(node, FThreshold);
        if (!FAccept && mayBeCut) bound = FLists.Lowest(node);
        const auto placed = std::min(FCandidates.size(), FKept + 1);
        std::partial_sort(FCandidates.begin(),
                          FCandidates.begin() + static_cast<std::ptrdiff_t>(placed),
                          FCandidates.end(), [](const TCandidate& a, const TCandidate& b) {
                              return a.Value != b.Value ? a.Value > b.Value : a.Column < b.Column;
                          });
        std::size_t clear = 0;  // candidates that stand clear above everything left out
        while (clear < placed && FCandidates[clear].Value > bound + kClearGap) ++clear;

        if (clear >= FKept) {
            if (FCandidates.size() > FKept &&
                !(FCandidates[FKept - 1].Value - FCandidates[FKept].Value > kClearGap))
                Unsettled(node, FCandidates[FKept - 1].Value);
            for (std::size_t p = 0; p < FKept; ++p)
                Keep(i, FCandidates[p].Column, FCandidates[p].Cell);
            return true;
        }
        if (FAccept && mayBeCut) {
            FRowUnsettled = true;
        } else if (bound > FThreshold) {
            const std::size_t missing = FKept - clear;
            throw Exception("The neighbour limit of " + FDescribe(node) + " needs " +
                            std::to_string(missing) +
                            (missing == 1 ? " similarity" : " similarities") +
                            " more than its list holds: the list ends at " + Number(bound) +
                            ", above the threshold." + AdviceForCutLists());
        }
        // The cells left out fill the row's other places; candidates close above the
        // threshold may give way to them.
        if (clear < FCandidates.size()) Unsettled(node, FCandidates[clear].Value);
        const std::size_t kept = std::min(FCandidates.size(), FKept);
        for (std::size_t p = 0; p < kept; ++p) Keep(i, FCandidates[p].Column, FCandidates[p].Cell);
        return kept == FKept;
    }

    // A tie at the cut that the listed values cannot settle: counted, or raised.
    void Unsettled(int node, double value) {
        if (FAccept)
            FRowUnsettled = true;
        else
            RaiseTie(node, value);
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
    bool FRowUnsettled = false;
    int FByLists = 0;
};

// Without the limit a pair the lists leave out is missing from the graph when it may lie
// above the threshold: when neither of its nodes' lists holds every similarity above it. Calls
// missing(node, other) for the first such partner of each node in order, other after node (a
// pair with an earlier node is found at that node); returns how many nodes had one.
int FindMissingPairs(const TSimilarityLists& lists, double threshold,
                     const std::function<void(int node, int other)>& missing) {
    std::vector<int> cut;
    for (int node = 0; node < lists.Nodes(); ++node)
        if (lists.MayBeCutShort(node, threshold)) cut.push_back(node);
    std::vector<unsigned char> isCut(static_cast<std::size_t>(lists.Nodes()), 0);
    for (const int node : cut) isCut[static_cast<std::size_t>(node)] = 1;
    std::vector<unsigned char> known(isCut.size(), 0);  // the partners of one node at a time
    int found = 0;
    for (const int node : cut) {
        const std::span<const TSparseCell> row = lists.Known().Row(node);
        std::size_t knownCut = 0;
        for (const TSparseCell& cell : row) {
            known[cell.Column] = 1;
            knownCut += isCut[cell.Column];
        }
        if (knownCut + 1 < cut.size()) {
            for (const int other : cut) {
                if (other <= node || known[static_cast<std::size_t>(other)]) continue;
                // A pair with an earlier node was found at that node.
                missing(node, other);
                ++found;
                break;
            }
        }
        for (const TSparseCell& cell : row) known[cell.Column] = 0;
    }
    return found;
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

// The highest of a run of values in constant time: a table of the highest of every run whose
// length is a power of two, n log n values.
class TRangeMax {
  public:
    explicit TRangeMax(std::vector<double> values) {
        FLevels.push_back(std::move(values));
        for (std::size_t width = 1; 2 * width <= FLevels[0].size(); width *= 2) {
            const std::vector<double>& below = FLevels.back();
            std::vector<double> level(below.size() - width);
            for (std::size_t k = 0; k < level.size(); ++k)
                level[k] = std::max(below[k], below[k + width]);
            FLevels.push_back(std::move(level));
        }
    }
    // REQUIRES: begin < end <= the count of values.
    double Max(std::size_t begin, std::size_t end) const {
        const auto level = static_cast<std::size_t>(std::bit_width(end - begin) - 1);
        const std::vector<double>& runs = FLevels[level];
        return std::max(runs[begin], runs[end - (std::size_t{1} << level)]);
    }

  private:
    std::vector<std::vector<double>> FLevels;
};

// What each node's list leaves out is no higher than this (TSimilarityLists::UnlistedBound).
std::vector<double> UnlistedBounds(const TSimilarityLists& lists, double threshold) {
    std::vector<double> bounds(static_cast<std::size_t>(lists.Nodes()));
    for (std::size_t k = 0; k < bounds.size(); ++k)
        bounds[k] = lists.UnlistedBound(static_cast<int>(k), threshold);
    return bounds;
}

// Rows computed at once, at most: as many as keep the threads busy, within about 128 MB.
std::size_t RowsAtOnce(std::size_t nodes) {
    constexpr std::size_t kMostValues = std::size_t{1} << 24;
    return std::clamp<std::size_t>(kMostValues / std::max<std::size_t>(nodes, 1), 1, 64);
}

// Rows from a source that computes several side by side: a row asked for from its diagonal on
// that is not at hand comes with the next rows after the pass's current one that it will
// likely ask for, each of them looked at once in a pass; a whole row comes alone.
class TRowSupply {
  public:
    TRowSupply(const TRowSource& source, std::size_t nodes)
        : FSource(source), FNodes(nodes), FMost(RowsAtOnce(nodes)) {}

    void Restart() {
        FHeld.clear();
        FScanned = 0;
    }

    // Row k's values into row, whole or from its diagonal on. current: the pass's row, whose
    // earlier rows it will not ask for again but for a tie; likely(j): whether it will likely
    // ask for row j.
    void Take(std::size_t k, bool whole, std::vector<double>& row, std::size_t current,
              const std::function<bool(std::size_t)>& likely) {
        if (whole) {
            FBatch.assign(1, static_cast<int>(k));
            Compute(false, row);
            return;
        }
        for (THeld& held : FHeld) {
            if (held.Node != k) continue;
            row.swap(held.Row);
            std::swap(held, FHeld.back());
            FHeld.pop_back();
            return;
        }
        std::erase_if(FHeld, [&](const THeld& held) { return held.Node < current; });
        FBatch.assign(1, static_cast<int>(k));
        std::size_t j = std::max(FScanned, current + 1);
        for (; j < FNodes && FBatch.size() + FHeld.size() < FMost; ++j)
            if (j != k && likely(j)) FBatch.push_back(static_cast<int>(j));
        FScanned = std::max(FScanned, j);
        Compute(true, row);
        for (std::size_t b = 1; b < FBatch.size(); ++b)
            FHeld.push_back({static_cast<std::size_t>(FBatch[b]), std::move(FRows[b])});
    }

    int Computed() const noexcept { return FComputed; }

  private:
    // The rows of FBatch into FRows, the first into row.
    void Compute(bool fromDiagonal, std::vector<double>& row) {
        FRows.resize(FBatch.size());
        FRows[0].swap(row);
        FSource(FBatch, fromDiagonal, FRows);
        FComputed += static_cast<int>(FBatch.size());
        row.swap(FRows[0]);
    }

    struct THeld {
        std::size_t Node;
        std::vector<double> Row;
    };
    const TRowSource& FSource;
    std::size_t FNodes;
    std::size_t FMost;
    std::vector<THeld> FHeld;
    std::size_t FScanned = 0;  // the rows after the current one looked at so far
    std::vector<int> FBatch;
    std::vector<std::vector<double>> FRows;
    int FComputed = 0;
};

// A kept cell of a row after the diagonal, held for the later row: the earlier row's column
// and the pair's value, the next such cell of the same later row.
struct TKeptCell {
    std::uint32_t From;
    double Value;
    std::int64_t Next;
};

// A kept pair above the threshold: an edge.
struct TEdge {
    std::uint32_t Lower;
    std::uint32_t Higher;
    double Value;
};

// The limit with a row source: the matrix's graph for certain. A first pass decides what makes
// edges (the cells above the threshold), computing the rows whose lists may leave out a cell
// that would count: a pair that neither list holds is no higher than what either list leaves
// out. A row whose cut falls among near-equal values, which the cells' sort decides over the
// whole row, is computed and ranked by the sort, which needs every earlier row's choice of it:
// known where that row's kept cells were all decided, known to be "not kept" when the row has
// enough cells clearly above the pair's value, and else found by deciding that earlier row to
// its last kept cell (which may need its own earlier rows so). Where that nests too deep, a
// second pass decides every kept cell of every row, so that a row ranked by the sort sees
// exactly the values the matrix's row holds at its turn.
class TComputedLimit {
  public:
    TComputedLimit(const TSimilarityLists& lists, int limit, double threshold,
                   const TRowSource& source)
        : FLists(lists),
          FKnown(lists.Known()),
          FNodes(static_cast<std::size_t>(lists.Nodes())),
          FKept(static_cast<std::size_t>(limit) + 1),
          FThreshold(threshold),
          FSupply(source, FNodes),
          FUnlisted(UnlistedBounds(lists, threshold)),
          FRowAtDepth(kDeepest),
          FKeptFromAtDepth(kDeepest) {}

    std::vector<TEdge> Run() {
        if (!Pass(false)) Pass(true);  // as rare as ties that the first pass cannot rank
        return std::move(FEdges);
    }
    int Computed() const noexcept { return FSupply.Computed(); }

  private:
    enum class TOutcome { Settled, NeedsRow, NeedsRanking };
    // Earlier rows decided to their last kept cell for a row ranked by the sort, one inside the
    // other, at most this deep: each holds a whole row.
    static constexpr std::size_t kDeepest = 64;

    // Every row in order; false when the pass that decides only the edges met a row it cannot.
    bool Pass(bool everyCell) {
        FEveryCell = everyCell;
        FEdges.clear();
        FKeptCells.clear();
        FFirstKept.assign(FNodes, -1);
        FEveryCellKept.assign(FNodes, 0);
        FLeast.assign(FNodes, -std::numeric_limits<double>::infinity());
        FLeastComputed.assign(FNodes, 0);
        FSupply.Restart();
        for (FCurrent = 0; FCurrent < FNodes; ++FCurrent)
            if (!DecideRow(FCurrent)) return false;
        return true;
    }

    bool DecideRow(std::size_t i) {
        bool computed = false;
        for (;;) {
            Gather(i, computed);
            const TOutcome outcome = FEveryCell ? SettleEveryCell(i) : SettleEdges(i);
            if (outcome == TOutcome::Settled) return true;
            FRow.resize(FNodes);
            if (!FEveryCell) {
                // The earlier rows' choices need the row's values before the diagonal too.
                if (!computed && FKnown.Row(static_cast<int>(i)).size() + 1 == FNodes) {
                    FRow[i] = kOwnSimilarity;
                    for (const TSparseCell& cell : FKnown.Row(static_cast<int>(i)))
                        FRow[cell.Column] = cell.Value;
                } else if (!computed && outcome == TOutcome::NeedsRow) {
                    ComputeRow(i, false, FRow);
                    computed = true;
                    continue;
                } else {
                    ComputeRow(i, true, FRow);
                    computed = true;
                }
                if (!ResolveEarlierChoices(i, FRow, 0)) return false;
            } else if (!computed && !FUnknown) {
                // The lists hold the whole row after the diagonal: no need to compute it.
                FRow[i] = kOwnSimilarity;
                for (const TSparseCell& cell : FKnown.Row(static_cast<int>(i)))
                    if (cell.Column > i) FRow[cell.Column] = cell.Value;
            } else if (!computed) {
                ComputeRow(i, false, FRow);
                computed = true;
                if (outcome == TOutcome::NeedsRow) continue;
            }
            RankWholeRow(i, FRow, false);
            return true;
        }
    }

    // The row's cells at its turn that are known, as candidates: its own, the earlier rows' kept
    // cells, and after the diagonal the listed ones or, computed, all. Sets FUnknown and FBound for
    // cells after the diagonal that are neither, FDemoted to the count of earlier cells that hold
    // -1.
    void Gather(std::size_t i, bool computed) {
        FCandidates.clear();
        const auto add = [&](double value, std::size_t column) {
            FCandidates.push_back({value, static_cast<std::uint32_t>(column)});
        };
        const std::span<const TSparseCell> listed = FKnown.Row(static_cast<int>(i));
        // A node some list names has similarities, and so 1 as its own.
        FUnknown = false;
        if (computed) {
            add(FRow[i], i);
        } else if (!listed.empty()) {
            add(kOwnSimilarity, i);
        } else if (FEveryCell) {
            FUnknown = true;  // no similarity at all (its own 0) or none listed
        }
        std::size_t earlier = 0;
        for (std::int64_t k = FFirstKept[i]; k >= 0;
             k = FKeptCells[static_cast<std::size_t>(k)].Next) {
            add(FKeptCells[static_cast<std::size_t>(k)].Value,
                FKeptCells[static_cast<std::size_t>(k)].From);
            ++earlier;
        }
        FDemoted = i - earlier;
        if (computed) {
            for (std::size_t k = i + 1; k < FNodes; ++k) add(FRow[k], k);
            return;
        }
        std::size_t after = 0;
        for (const TSparseCell& cell : listed) {
            if (cell.Column <= i) continue;
            add(cell.Value, cell.Column);
            ++after;
        }
        if (after + i + 1 < FNodes) {
            FUnknown = true;
            FBound = std::min(FLists.UnlistedBound(static_cast<int>(i), FThreshold),
                              HighestUnlistedAfter(i, listed));
        } else {
            FBound = kOwnSimilarity;  // only the node's own may be unknown
        }
    }

    // The highest bound of what the lists leave out over the nodes after i that row i's known
    // cells do not name. REQUIRES: some such node.
    double HighestUnlistedAfter(std::size_t i, std::span<const TSparseCell> listed) const {
        double highest = -std::numeric_limits<double>::infinity();
        std::size_t from = i + 1;
        for (const TSparseCell& cell : listed) {
            if (cell.Column < from) continue;
            if (cell.Column > from) highest = std::max(highest, FUnlisted.Max(from, cell.Column));
            from = cell.Column + 1;
        }
        if (from < FNodes) highest = std::max(highest, FUnlisted.Max(from, FNodes));
        return highest;
    }

    // The first placed candidates in the row's order of falling value.
    std::size_t SortCandidates() {
        const auto placed = std::min(FCandidates.size(), FKept + 1);
        std::partial_sort(FCandidates.begin(),
                          FCandidates.begin() + static_cast<std::ptrdiff_t>(placed),
                          FCandidates.end(), [](const TCandidate& a, const TCandidate& b) {
                              return a.Value != b.Value ? a.Value > b.Value : a.Column < b.Column;
                          });
        return placed;
    }

    // Decides the cells above the threshold: those of the first places when they stand clear of
    // the next and of all else, every one when fewer stand clear of the threshold.
    TOutcome SettleEdges(std::size_t i) {
        const std::size_t placed = SortCandidates();
        std::size_t above = 0;
        while (above < placed && FCandidates[above].Value > FThreshold) ++above;
        // Every cell that is no candidate above the threshold is at most the threshold (an
        // earlier row may have kept it or not), or unknown below FBound.
        const double others = FUnknown ? std::max(FThreshold, FBound) : FThreshold;
        if (above >= FKept) {
            double next = others;
            if (above > FKept) next = std::max(next, FCandidates[FKept].Value);
            if (FCandidates[FKept - 1].Value - next > kClearGap) {
                FEveryCellKept[i] = 1;
                return Keep(i, FKept);
            }
            return FUnknown && FBound > FThreshold ? TOutcome::NeedsRow : TOutcome::NeedsRanking;
        }
        if (FUnknown && FBound > FThreshold) return TOutcome::NeedsRow;
        if (above > 0 && !(FCandidates[above - 1].Value - FThreshold > kClearGap))
            return TOutcome::NeedsRanking;
        // The rest of its places go to cells at the threshold or below, which ones unknown;
        // but at least limit + 1 of its cells are known to hold this much.
        if (placed >= FKept) FLeast[i] = FCandidates[FKept - 1].Value;
        return Keep(i, above);
    }

    // Makes every earlier row's choice of column i known: where that row's kept cells were not
    // all decided, it did not keep i when i's value stands clearly below limit + 1 of its cells,
    // and else that row is decided to its last kept cell. Returns false when that nests deeper
    // than kDeepest. REQUIRES: row holds row i.
    bool ResolveEarlierChoices(std::size_t i, const std::vector<double>& row, std::size_t depth) {
        std::vector<std::uint32_t>& keptBy = FKeptFromAtDepth[depth];
        keptBy.clear();
        for (std::int64_t k = FFirstKept[i]; k >= 0;
             k = FKeptCells[static_cast<std::size_t>(k)].Next)
            keptBy.push_back(FKeptCells[static_cast<std::size_t>(k)].From);
        std::sort(keptBy.begin(), keptBy.end());
        std::size_t next = 0;
        for (std::size_t k = 0; k < i; ++k) {
            while (next < keptBy.size() && keptBy[next] < k) ++next;
            if (FEveryCellKept[k] || (next < keptBy.size() && keptBy[next] == k) ||
                row[k] + kClearGap < FLeast[k])
                continue;
            // Row k's values, computed once, may show enough cells above it.
            if (!FLeastComputed[k]) {
                ComputeLeast(k);
                if (row[k] + kClearGap < FLeast[k]) continue;
            }
            if (depth + 1 == kDeepest) return false;
            std::vector<double>& earlier = FRowAtDepth[depth + 1];
            LoadRow(k, true, earlier);
            if (!ResolveEarlierChoices(k, earlier, depth + 1)) return false;
            RankWholeRow(k, earlier, true);
        }
        return true;
    }

    // Row k into row, whole or from its diagonal on: from the lists where they hold all of it,
    // else computed.
    void LoadRow(std::size_t k, bool whole, std::vector<double>& row) {
        row.resize(FNodes);
        if (FKnown.Row(static_cast<int>(k)).size() + 1 == FNodes) {
            row[k] = kOwnSimilarity;
            for (const TSparseCell& cell : FKnown.Row(static_cast<int>(k)))
                row[cell.Column] = cell.Value;
        } else {
            ComputeRow(k, whole, row);
        }
    }

    // Row k from the source, whole or from its diagonal on, with the rows after the current one
    // that likely need theirs.
    void ComputeRow(std::size_t k, bool whole, std::vector<double>& row) {
        FSupply.Take(k, whole, row, FCurrent, [this](std::size_t j) { return LikelyComputed(j); });
    }

    // Whether row j will likely need its computed row at its turn: what the lists leave out of
    // it may count, and its listed cells after the diagonal, with those that earlier rows have
    // kept so far, do not make up its places clear of that.
    bool LikelyComputed(std::size_t j) const {
        const std::span<const TSparseCell> listed = FKnown.Row(static_cast<int>(j));
        if (listed.size() + 1 == FNodes) return false;
        std::size_t after = 0;
        for (const TSparseCell& cell : listed) after += cell.Column > j;
        if (after + j + 1 == FNodes) return false;
        const double bound = std::min(FLists.UnlistedBound(static_cast<int>(j), FThreshold),
                                      HighestUnlistedAfter(j, listed));
        if (!(bound > FThreshold)) return false;
        std::size_t clear = listed.empty() ? 0 : 1;  // its own similarity
        for (const TSparseCell& cell : listed)
            clear += cell.Column > j && cell.Value > bound + kClearGap;
        for (std::int64_t k = FFirstKept[j]; k >= 0;
             k = FKeptCells[static_cast<std::size_t>(k)].Next)
            clear += FKeptCells[static_cast<std::size_t>(k)].Value > bound + kClearGap;
        return clear < FKept;
    }

    // Decides every kept cell: the first places, when they stand clear of the next, of the
    // earlier cells that hold -1 and of what is unknown; every candidate, when the rest of the
    // places go to cells that hold -1.
    TOutcome SettleEveryCell(std::size_t i) {
        SortCandidates();
        double next = -std::numeric_limits<double>::infinity();
        if (FDemoted > 0) next = kDemoted;
        if (FUnknown) next = std::max(next, FBound);
        if (FCandidates.size() >= FKept) {
            if (FCandidates.size() > FKept) next = std::max(next, FCandidates[FKept].Value);
            if (FCandidates[FKept - 1].Value - next > kClearGap) return Keep(i, FKept);
        } else if (!FUnknown && !FCandidates.empty() &&
                   FCandidates.back().Value - next > kClearGap) {
            return Keep(i, FCandidates.size());
        }
        return FUnknown ? TOutcome::NeedsRow : TOutcome::NeedsRanking;
    }

    // FLeast of row k from its whole row: the (limit + 1)th largest of its own similarity, its
    // values after the diagonal and the earlier rows' cells that it found kept.
    void ComputeLeast(std::size_t k) {
        FLeastComputed[k] = 1;
        LoadRow(k, false, FOther);
        FOtherValues.assign(FOther.begin() + static_cast<std::ptrdiff_t>(k), FOther.end());
        for (std::int64_t e = FFirstKept[k]; e >= 0;
             e = FKeptCells[static_cast<std::size_t>(e)].Next)
            FOtherValues.push_back(FKeptCells[static_cast<std::size_t>(e)].Value);
        if (FOtherValues.size() < FKept) return;
        const auto cut = FOtherValues.begin() + static_cast<std::ptrdiff_t>(FKept - 1);
        std::nth_element(FOtherValues.begin(), cut, FOtherValues.end(), std::greater<>());
        FLeast[k] = *cut;
    }

    // The computed row at its turn, ranked by the cells' sort as the matrix's row is. again: the
    // row was decided before, all its cells above the threshold kept; only the others it keeps
    // are new.
    void RankWholeRow(std::size_t i, const std::vector<double>& row, bool again) {
        FValues.assign(FNodes, kDemoted);
        FColumns.resize(FNodes);
        std::iota(FColumns.begin(), FColumns.end(), std::uint32_t{0});
        std::copy(row.begin() + static_cast<std::ptrdiff_t>(i), row.end(),
                  FValues.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::int64_t k = FFirstKept[i]; k >= 0;
             k = FKeptCells[static_cast<std::size_t>(k)].Next)
            FValues[FKeptCells[static_cast<std::size_t>(k)].From] =
                FKeptCells[static_cast<std::size_t>(k)].Value;
        FSort.Sort(FValues.data(), FColumns.data(), static_cast<int>(FNodes),
                   static_cast<int>(FKept));
        FEveryCellKept[i] = 1;
        FCandidates.clear();
        for (std::size_t p = 0; p < FKept; ++p) {
            if (!again || (FColumns[p] > i && !(FValues[p] > FThreshold)))
                FCandidates.push_back({FValues[p], FColumns[p]});
        }
        Keep(i, FCandidates.size());
    }

    // Row i keeps its first count candidates.
    TOutcome Keep(std::size_t i, std::size_t count) {
        for (std::size_t p = 0; p < count; ++p) {
            const TCandidate& cell = FCandidates[p];
            if (cell.Column > i) {
                FKeptCells.push_back(
                    {static_cast<std::uint32_t>(i), cell.Value, FFirstKept[cell.Column]});
                FFirstKept[cell.Column] = static_cast<std::int64_t>(FKeptCells.size() - 1);
            } else if (cell.Column < i && cell.Value > FThreshold) {
                // An earlier cell above -1 is one that its row kept: both rows keep the pair.
                FEdges.push_back({cell.Column, static_cast<std::uint32_t>(i), cell.Value});
            }
        }
        return TOutcome::Settled;
    }

    struct TCandidate {
        double Value;
        std::uint32_t Column;
    };

    const TSimilarityLists& FLists;
    const TSparseRows& FKnown;
    std::size_t FNodes;
    std::size_t FKept;
    double FThreshold;
    TRowSupply FSupply;
    std::size_t FCurrent = 0;  // the pass's row
    bool FEveryCell = false;
    std::vector<TKeptCell> FKeptCells;
    std::vector<std::int64_t> FFirstKept;       // per row: its first kept cell of an earlier row
    std::vector<unsigned char> FEveryCellKept;  // per row: every cell it kept is known
    std::vector<double> FLeast;  // per row: limit + 1 of its cells hold at least this much
    std::vector<unsigned char> FLeastComputed;  // per row: FLeast comes from its whole row
    std::vector<double> FOther;
    std::vector<double> FOtherValues;
    std::vector<TEdge> FEdges;
    std::vector<TCandidate> FCandidates;
    bool FUnknown = false;
    double FBound = 0;
    std::size_t FDemoted = 0;
    std::vector<double> FRow;
    std::vector<double> FValues;
    std::vector<std::uint32_t> FColumns;
    TCellValueQuickSort FSort;
    TRangeMax FUnlisted;  // over the nodes: what each list leaves out is no higher
    std::vector<std::vector<double>> FRowAtDepth;  // the rows decided one inside the other
    std::vector<std::vector<std::uint32_t>> FKeptFromAtDepth;  // the earlier rows that kept each
};

// The symmetric rows of the edges.
TSparseRows RowsOfEdges(std::size_t nodes, std::vector<TEdge>& edges) {
    std::vector<TEdge> both;
    both.reserve(2 * edges.size());
    for (const TEdge& e : edges) {
        both.push_back(e);
        both.push_back({e.Higher, e.Lower, e.Value});
    }
    edges = {};
    std::sort(both.begin(), both.end(), [](const TEdge& a, const TEdge& b) {
        return a.Lower != b.Lower ? a.Lower < b.Lower : a.Higher < b.Higher;
    });
    both.erase(std::unique(both.begin(), both.end(),
                           [](const TEdge& a, const TEdge& b) {
                               return a.Lower == b.Lower && a.Higher == b.Higher;
                           }),
               both.end());
    TSparseRows rows;
    rows.Starts.reserve(nodes + 1);
    rows.Cells.reserve(both.size());
    std::size_t e = 0;
    for (std::size_t r = 0; r < nodes; ++r) {
        for (; e < both.size() && both[e].Lower == r; ++e)
            rows.Cells.push_back({both[e].Higher, both[e].Value});
        rows.EndRow();
    }
    return rows;
}

// Without the limit, with a row source: the listed edges and those of the rows computed for
// the pairs no list holds.
TListedLimit EveryPairAbove(const TSimilarityLists& lists, double threshold,
                            const TRowSource& source) {
    const auto n = static_cast<std::size_t>(lists.Nodes());
    std::vector<TEdge> edges;
    const TSparseRows& known = lists.Known();
    for (std::size_t r = 0; r < n; ++r)
        for (const TSparseCell& cell : known.Row(static_cast<int>(r)))
            if (cell.Column > r && cell.Value > threshold)
                edges.push_back({static_cast<std::uint32_t>(r), cell.Column, cell.Value});
    std::vector<int> nodes;
    TListedLimit result;
    result.Computed =
        FindMissingPairs(lists, threshold, [&](int node, int) { nodes.push_back(node); });
    std::vector<std::vector<double>> rows;
    const std::size_t most = RowsAtOnce(n);
    for (std::size_t first = 0; first < nodes.size(); first += most) {
        const std::span<const int> batch(nodes.data() + first,
                                         std::min(most, nodes.size() - first));
        rows.resize(batch.size());
        source(batch, false, rows);
        for (std::size_t r = 0; r < batch.size(); ++r) {
            const auto node = static_cast<std::size_t>(batch[r]);
            for (std::size_t k = 0; k < n; ++k)
                if (IsSimilarityEdge(batch[r], static_cast<int>(k), threshold,
                                     [&] { return rows[r][k]; }))
                    edges.push_back({static_cast<std::uint32_t>(std::min(node, k)),
                                     static_cast<std::uint32_t>(std::max(node, k)), rows[r][k]});
        }
    }
    result.Rows = RowsOfEdges(n, edges);
    return result;
}

// A threshold below 0 makes an edge of every pair without a similarity, which a matrix writes
// as 0: a node's list has to hold every pair, or (a list that does not leave such pairs out)
// end at the threshold or below, so that what it leaves out is not above it.
void RefuseNegativeThresholdWithoutThePairs(const TSimilarityLists& lists, double threshold,
                                            bool undefinedUnlisted,
                                            const std::function<std::string(int)>& describe) {
    if (!(threshold < 0)) return;
    const int nodes = lists.Nodes();
    for (int node = 0; node < nodes; ++node) {
        const std::size_t held = lists.Known().Row(node).size();
        if (held + 1 == static_cast<std::size_t>(nodes) ||
            (!undefinedUnlisted && !(lists.Lowest(node) > threshold)))
            continue;
        throw Exception("The threshold " + Number(threshold) +
                        " is below 0, where a pair without a similarity, which the similarity "
                        "matrices write as 0, makes an edge; lists hold no such pairs, and those "
                        "of " +
                        describe(node) + " hold " + std::to_string(held) + " of its " +
                        std::to_string(nodes - 1) +
                        " pairs. Use a threshold of 0 or more, or list every pair.");
    }
}

// Below the demotion value every pair is an edge under the limit, so every pair has to be
// known.
void RefuseBelowDemotionWithoutEveryPair(const TSimilarityLists& lists, double threshold,
                                         const std::function<std::string(int)>& describe) {
    if (!(threshold < kDemoted)) return;
    const int nodes = lists.Nodes();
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

}  // namespace

TListedLimit LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                   TUnsettledRows unsettled, bool undefinedUnlisted,
                                   const TRowSource& source,
                                   const std::function<std::string(int)>& describe) {
    RefuseNegativeThresholdWithoutThePairs(lists, threshold, undefinedUnlisted, describe);
    const int nodes = lists.Nodes();
    // With every pair listed (as a negative threshold needs) the lists settle every row.
    const bool compute = unsettled == TUnsettledRows::Compute && threshold >= 0;
    const bool byLists = unsettled == TUnsettledRows::ByLists;
    TListedLimit result;
    if (limit <= 0 || limit >= nodes) {
        if (compute) return EveryPairAbove(lists, threshold, source);
        std::vector<unsigned char> decided(static_cast<std::size_t>(nodes), 0);
        FindMissingPairs(lists, threshold, [&](int node, int other) {
            if (!byLists)
                throw Exception("The lists of " + describe(node) + " and " + describe(other) +
                                " both end above the threshold (at " + Number(lists.Lowest(node)) +
                                " and " + Number(lists.Lowest(other)) +
                                "), and neither holds their similarity." + AdviceForCutLists());
            decided[static_cast<std::size_t>(node)] = decided[static_cast<std::size_t>(other)] = 1;
        });
        for (const unsigned char d : decided) result.ByLists += d;
        result.Rows = RowsAbove(lists.Known(), nullptr, threshold);
        return result;
    }
    if (compute) {
        TComputedLimit limited(lists, limit, threshold, source);
        std::vector<TEdge> edges = limited.Run();
        result.Computed = limited.Computed();
        result.Rows = RowsOfEdges(static_cast<std::size_t>(nodes), edges);
        return result;
    }
    RefuseBelowDemotionWithoutEveryPair(lists, threshold, describe);
    TLimit limited(lists, limit, threshold, byLists, describe);
    const std::vector<unsigned char> keptByBoth = limited.Run();
    result.ByLists = limited.ByLists();
    result.Rows = RowsAbove(lists.Known(), &keptByBoth, threshold);
    return result;
}

TSparseRows LimitListedNeighbours(const TSimilarityLists& lists, int limit, double threshold,
                                  bool acceptCutLists,
                                  const std::function<std::string(int)>& describe) {
    return LimitListedNeighbours(lists, limit, threshold,
                                 acceptCutLists ? TUnsettledRows::ByLists : TUnsettledRows::Refuse,
                                 false, nullptr, describe)
        .Rows;
}

}  // namespace orbitrelle
