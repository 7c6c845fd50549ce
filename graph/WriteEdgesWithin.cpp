#include "graph/WriteEdgesWithin.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "graph/AppendDecimal.h"
#include "graph/DrawnEdge.h"
#include "graph/WriteRowsInOrder.h"
#include "platform/Conversions.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TBitMatrix.h"
#include "table/CheckSquare.h"
#include "table/SimilarityEdge.h"

namespace orbitrelle {

namespace {

// Whether the row has no similarity edge; stops at the first, like the pruning's scan, so both
// read the same cells in the same order.
bool IsIsolated(const TZytoPrimitiveTable& table, int row, int n, double threshold) {
    TZytoCell* const* cells = table.RowCells(row);
    for (int j = 0; j < n; ++j) {
        if (IsSimilarityEdge(row, j, threshold,
                             [&] { return ReadCellValue(table, cells, row, j); }))
            return false;
    }
    return true;
}

void WriteSimilarityEdges(TStringList& document, const TZytoPrimitiveTable& table, int n,
                          double threshold, std::string_view prefix, std::string_view colour,
                          std::string_view lineStyle, TConsole& console) {
    const char separator = DecimalSeparator();
    WriteRowsInOrder(document, n, static_cast<std::size_t>(n), console,
                     [&](int i, TStringList& lines) {
                         std::string line;
                         std::string label;
                         TZytoCell* const* cells = table.RowCells(i);
                         for (int j = i + 1; j < n; ++j) {
                             const double value = ReadCellValue(table, cells, i, j);
                             if (!IsSimilarityEdge(i, j, threshold, [value] { return value; }))
                                 continue;
                             label.clear();
                             AppendFixed2(label, value, separator);
                             line.clear();
                             AppendDrawnEdge(line, prefix, i, prefix, j, label, lineStyle, colour);
                             lines.Add(line);
                         }
                     });
}

// Row by row, the nodes a traversal reading the row takes as neighbours: every node j not
// isolated that the row has a similarity edge to, one bit each. A row that
// has no value where the traversal reads it keeps the error instead, to be raised when the
// traversal comes to the row. Built side by side, so the traversal itself only follows bits.
class TNeighbours {
  public:
    TNeighbours(const TZytoPrimitiveTable& table, int n, double threshold,
                const std::vector<unsigned char>& isolated)
        : FBits(static_cast<std::size_t>(n)), FErrors(static_cast<std::size_t>(n)) {
        ParallelFor(static_cast<std::size_t>(n),
                    kStepsPerThread / static_cast<std::size_t>(std::max(n, 1)),
                    [&](std::size_t begin, std::size_t end) {
                        for (std::size_t c = begin; c < end; ++c) {
                            if (!isolated[c])
                                ReadRow(table, static_cast<int>(c), n, threshold, isolated);
                        }
                    });
    }

    // Calls visit(j) for the neighbours of node c in ascending order, after raising the row's
    // error if it has one.
    template <typename Visit>
    void ForEach(int c, Visit&& visit) const {
        if (FErrors[static_cast<std::size_t>(c)])
            std::rethrow_exception(FErrors[static_cast<std::size_t>(c)]);
        FBits.ForEachSet(static_cast<std::size_t>(c),
                         [&](std::size_t j) { visit(static_cast<int>(j)); });
    }

  private:
    void ReadRow(const TZytoPrimitiveTable& table, int c, int n, double threshold,
                 const std::vector<unsigned char>& isolated) {
        TZytoCell* const* cells = table.RowCells(c);
        try {
            for (int j = 0; j < n; ++j) {
                if (!isolated[static_cast<std::size_t>(j)] &&
                    IsSimilarityEdge(c, j, threshold,
                                     [&] { return ReadCellValue(table, cells, c, j); }))
                    FBits.Set(static_cast<std::size_t>(c), static_cast<std::size_t>(j));
            }
        } catch (...) {
            FErrors[static_cast<std::size_t>(c)] = std::current_exception();
        }
    }

    TBitMatrix FBits;
    std::vector<std::exception_ptr> FErrors;
};

// Flag i: no cell of row i off the diagonal exceeds the threshold. Rows side by side; the
// lowest range's error is the first in row order, where a scan row after row meets it.
std::vector<unsigned char> FindIsolated(const TZytoPrimitiveTable& table, int n, double threshold) {
    std::vector<unsigned char> isolated(static_cast<std::size_t>(n), 0);
    ParallelFor(static_cast<std::size_t>(n),
                kStepsPerThread / static_cast<std::size_t>(std::max(n, 1)),
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i)
                        isolated[i] = IsIsolated(table, static_cast<int>(i), n, threshold);
                });
    return isolated;
}

// Chains the components together: a breadth-first traversal along the edges above the
// threshold, and whenever it runs dry a joining edge from the node visited last to the next
// unvisited node after it (cyclically), where the traversal goes on.
void WriteJoiningEdges(TStringList& document, const TZytoPrimitiveTable& table, int n,
                       double threshold, std::string_view prefix, bool showIsolated) {
    // Flag arrays instead of list searches keep the traversal linear in the cells it reads.
    // A node is marked reached when it is queued, so the flag also covers the visited ones.
    const std::vector<unsigned char> isolated =
        showIsolated ? FindIsolated(table, n, threshold)
                     : std::vector<unsigned char>(static_cast<std::size_t>(n), 0);
    std::vector<unsigned char> reached(static_cast<std::size_t>(n), 0);
    std::vector<int> queue;
    queue.reserve(static_cast<std::size_t>(n));
    std::size_t head = 0;
    int isolatedCount = 0;
    int visitedCount = 0;
    int last = -1;

    const auto enqueue = [&](int node) {
        queue.push_back(node);
        reached[static_cast<std::size_t>(node)] = 1;
    };

    for (const unsigned char flag : isolated) isolatedCount += flag;
    for (int i = 0; i < n; ++i) {
        if (!isolated[static_cast<std::size_t>(i)]) {
            enqueue(i);
            break;
        }
    }
    const TNeighbours neighbours(table, n, threshold, isolated);

    std::string line;
    line.reserve(256);
    while (n > visitedCount + isolatedCount) {
        while (head < queue.size()) {
            const int c = queue[head++];
            neighbours.ForEach(c, [&](int j) {
                if (!reached[static_cast<std::size_t>(j)]) enqueue(j);
            });
            ++visitedCount;
            last = c;
        }
        if (n <= visitedCount + isolatedCount) break;

        // The queue is empty here, so reached means visited; last is visited itself.
        int k = last;
        do {
            k = k + 1 == n ? 0 : k + 1;
        } while (isolated[static_cast<std::size_t>(k)] || reached[static_cast<std::size_t>(k)]);

        line.clear();
        line += "    <edge source=\"";
        line += prefix;
        AppendDecimal(line, last);
        line += "\" target=\"";
        line += prefix;
        AppendDecimal(line, k);
        line +=
            "\"><label></label><style><line linewidth=\"0\" linestyle=\"dotted\" "
            "colour=\"white\" /></style></edge>";
        document.Add(line);
        enqueue(k);
    }
}

}  // namespace

void WriteEdgesWithin(TStringList& document, const TZytoPrimitiveTable& table, double threshold,
                      std::string_view prefix, std::string_view colour, std::string_view lineStyle,
                      bool showIsolated, TConsole& console) {
    const int n = table.GetRowCount();
    // Rows are read through their cell arrays up to column n - 1, so a narrower table would be
    // read out of bounds; refuse any table that is not square before anything is written.
    CheckSquare(table);
    WriteSimilarityEdges(document, table, n, threshold, prefix, colour, lineStyle, console);
    WriteJoiningEdges(document, table, n, threshold, prefix, showIsolated);
    console.FinalProgress();
    document.Add("");
    console.Write("\n");
}

}  // namespace orbitrelle
