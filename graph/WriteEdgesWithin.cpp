#include "graph/WriteEdgesWithin.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "graph/AppendDecimal.h"
#include "graph/DrawnEdge.h"
#include "graph/JoinComponents.h"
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

void WriteSimilarityEdges(TLineSink& document, const TZytoPrimitiveTable& table, int n,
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
                             AppendSimilarityEdge(line, label, prefix, i, j, value, separator,
                                                  lineStyle, colour);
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

// The joining edges, the isolated nodes being flagged only with show isolated.
void WriteJoiningEdges(TLineSink& document, const TZytoPrimitiveTable& table, int n,
                       double threshold, std::string_view prefix, bool showIsolated) {
    const std::vector<unsigned char> isolated =
        showIsolated ? FindIsolated(table, n, threshold)
                     : std::vector<unsigned char>(static_cast<std::size_t>(n), 0);
    const TNeighbours neighbours(table, n, threshold, isolated);
    AppendJoiningEdges(document, n, isolated, prefix,
                       [&](int c, auto&& visit) { neighbours.ForEach(c, visit); });
}

}  // namespace

void WriteEdgesWithin(TLineSink& document, const TZytoPrimitiveTable& table, double threshold,
                      std::string_view prefix, std::string_view colour, std::string_view lineStyle,
                      bool showIsolated, TConsole& console) {
    const int n = table.GetRowCount();
    // Rows are read through their cell arrays up to column n - 1, so a narrower table would be
    // read out of bounds; refuse any table that is not square before anything is written.
    CheckSquare(table);
    WriteSimilarityEdges(document, table, n, threshold, prefix, colour, lineStyle, console);
    WriteJoiningEdges(document, table, n, threshold, prefix, showIsolated);
    console.PhaseEnded();
    document.AddLine("");
    console.Write("\n");
}

void WriteEdgesWithin(TLineSink& document, const TSparseRows& above, std::string_view prefix,
                      std::string_view colour, std::string_view lineStyle, bool showIsolated,
                      TConsole& console) {
    const int n = above.Rows();
    const char separator = DecimalSeparator();
    WriteRowsInOrder(document, n, above.Cells.size() / static_cast<std::size_t>(std::max(n, 1)) + 1,
                     console, [&](int i, TStringList& lines) {
                         std::string line;
                         std::string label;
                         for (const TSparseCell& cell : above.Row(i)) {
                             const int j = static_cast<int>(cell.Column);
                             if (j <= i) continue;
                             AppendSimilarityEdge(line, label, prefix, i, j, cell.Value, separator,
                                                  lineStyle, colour);
                             lines.Add(line);
                         }
                     });
    std::vector<unsigned char> isolated(static_cast<std::size_t>(n), 0);
    if (showIsolated) {
        for (int i = 0; i < n; ++i) isolated[static_cast<std::size_t>(i)] = above.Row(i).empty();
    }
    AppendJoiningEdges(document, n, isolated, prefix, [&](int c, auto&& visit) {
        for (const TSparseCell& cell : above.Row(c)) visit(static_cast<int>(cell.Column));
    });
    console.PhaseEnded();
    document.AddLine("");
    console.Write("\n");
}

}  // namespace orbitrelle
