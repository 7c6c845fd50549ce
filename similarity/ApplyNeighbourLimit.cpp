#include "similarity/ApplyNeighbourLimit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ListQuickSort.h"

namespace orbitrelle {

namespace {

constexpr double kDemoted = -1.0;

// Rows are handed on to the rows below them in tiles of this many rows and columns, so that
// copying a row into its column reads and writes whole cache lines instead of one cell a row.
constexpr int kTile = 64;

using TRows = std::vector<TZytoCell* const*>;

// Row by row, a cut and then the copy of the row into its column read every cell of the row
// from the diagonal on (those before it were written by earlier copies), so the first cell
// without a value in that order is where the row-by-row procedure fails. Checking first keeps
// the fast order below free of that concern.
void RaiseAtFirstEmptyCell(const TZytoPrimitiveTable& table, const TRows& rows, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            if (rows[i][j]->IsAvailable()) continue;
            try {
                (void)rows[i][j]->GetValue();
            } catch (Exception& e) {
                // An empty field in a large matrix is only found again by its row and column.
                e.Context().Row = std::string(table.GetRowNames()[i]);
                e.Context().Column = std::string(table.GetColumnNames()[j]);
                throw;
            }
        }
    }
}

struct TRanked {
    double Value;
    int Column;
};

// Demotes the row's cells beyond position limit of the sorted cell list. The list sort on
// copies of the values makes the same comparisons and exchanges as on the cells, so the same
// cells land at positions 0 .. limit; the ranges after limit need no sorting at all.
void CutRow(TZytoCell* const* cells, int n, int limit, std::vector<TRanked>& ranked) {
    for (int j = 0; j < n; ++j) ranked[j] = {cells[j]->GetValue(), j};
    ListQuickSort(ranked.data(), 0, n - 1, limit + 1, [](const TRanked& a, const TRanked& b) {
        return CompareCellValues(a.Value, b.Value);
    });
    for (int k = limit + 1; k < n; ++k) cells[ranked[k].Column]->SetValue(kDemoted);
}

// Cells (i, k) = cells (k, i) for the rows i of [i0, i1) and the columns k of [k0, k1).
void CopyTransposed(const TRows& rows, int i0, int i1, int k0, int k1) {
    for (int i = i0; i < i1; ++i)
        for (int k = k0; k < k1; ++k) rows[i][k]->SetValue(rows[k][i]->GetValue());
}

}  // namespace

// Row by row, the procedure cuts row i and then copies it into column i. Row i at its turn thus
// holds, before the diagonal, what the rows above left in their own cells at column i, and from
// the diagonal on its values from the file; afterwards every pair holds what the later of its
// two rows left. The same is computed here with the copies done in tiles: before a row is cut,
// the cells before its diagonal receive the rows above, and at the end the cells after the
// diagonal receive the rows below.
void ApplyNeighbourLimit(TZytoPrimitiveTable& table, int limit) {
    if (limit <= 0 || limit >= table.GetColumnCount()) return;
    const int n = table.GetRowCount();
    TRows rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rows[i] = table.RowCells(i);
    RaiseAtFirstEmptyCell(table, rows, n);

    std::vector<TRanked> ranked(static_cast<std::size_t>(n));
    for (int b0 = 0; b0 < n; b0 += kTile) {
        const int b1 = std::min(n, b0 + kTile);
        for (int i = b0; i < b1; ++i) {
            CopyTransposed(rows, i, i + 1, b0, i);
            CutRow(rows[i], n, limit, ranked);
        }
        for (int i0 = b1; i0 < n; i0 += kTile)
            CopyTransposed(rows, i0, std::min(n, i0 + kTile), b0, b1);
    }
    for (int k0 = 0; k0 < n; k0 += kTile)
        for (int i0 = 0; i0 <= k0; i0 += kTile) {
            // The cells after the diagonal within this tile.
            const int i1 = std::min(n, i0 + kTile);
            const int k1 = std::min(n, k0 + kTile);
            for (int i = i0; i < i1; ++i)
                for (int k = std::max(k0, i + 1); k < k1; ++k)
                    rows[i][k]->SetValue(rows[k][i]->GetValue());
        }
}

}  // namespace orbitrelle
