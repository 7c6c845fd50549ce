#include "similarity/ApplyNeighbourLimit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/ParallelFor.h"
#include "platform/TBitMatrix.h"
#include "similarity/CellValueQuickSort.h"

namespace orbitrelle {

namespace {

constexpr double kDemoted = -1.0;

// The columns fit 32 bits: the table counts them in an int.
std::vector<std::uint32_t> ColumnsInOrder(std::size_t n) {
    std::vector<std::uint32_t> columns(n);
    std::iota(columns.begin(), columns.end(), std::uint32_t{0});
    return columns;
}

// Ranks a row's values as the row's cell list would be sorted, as far as positions
// 0 .. limit: the list's quicksort of (value, column) pairs makes the same comparisons and
// exchanges as on the cells, and the ranges after limit need no sorting at all.
class TRowRanking {
  public:
    TRowRanking(std::size_t n, int limit)
        : FKept(limit + 1), FColumns(n), FInOrder(ColumnsInOrder(n)) {}

    // Sorts values (the row, in column order) in place; then Column(p) is the column at
    // position p, for p <= limit.
    void Rank(double* values) {
        std::copy(FInOrder.begin(), FInOrder.end(), FColumns.begin());
        FSort.Sort(values, FColumns.data(), static_cast<int>(FColumns.size()), FKept);
    }
    std::size_t Column(std::size_t position) const { return FColumns[position]; }

  private:
    int FKept;
    std::vector<std::uint32_t> FColumns;
    const std::vector<std::uint32_t> FInOrder;
    TCellValueQuickSort FSort;
};

}  // namespace

// Row by row, the procedure cuts row i and then copies it into column i. So row i at its turn
// holds before its diagonal what the rows above left at column i -- the file's value (k, i)
// where row k kept column i, else -1 -- and from the diagonal on its values from the file; and
// in the end both cells of a pair hold what the later row left there: the file's value of the
// pair's upper cell where both rows kept the pair, else -1. Only the kept flags are thus
// carried from row to row, and the table is written once, at the end.
void ApplyNeighbourLimit(TZytoPrimitiveTable& table, int limit) {
    if (limit <= 0 || limit >= table.GetColumnCount()) return;
    const auto n = static_cast<std::size_t>(table.GetRowCount());
    const auto kept = static_cast<std::size_t>(limit) + 1;

    TBitMatrix keptByEarlier(n);  // (i, k): row k < i kept column i
    TBitMatrix keptByBoth(n);     // symmetric: both rows of the pair kept it
    std::vector<double> row(n);
    TRowRanking ranking(n, limit);
    for (std::size_t i = 0; i < n; ++i) {
        TZytoCell* const* cells = table.RowCells(static_cast<int>(i));
        std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(i), kDemoted);
        keptByEarlier.ForEachSet(
            i, [&](std::size_t k) { row[k] = table.RowCells(static_cast<int>(k))[i]->GetValue(); });
        for (std::size_t k = i; k < n; ++k)
            row[k] = ReadCellValue(table, cells, static_cast<int>(i), static_cast<int>(k));
        ranking.Rank(row.data());
        for (std::size_t p = 0; p < kept; ++p) {
            const std::size_t k = ranking.Column(p);
            if (k > i) {
                keptByEarlier.Set(k, i);
            } else if (k == i || keptByEarlier.Test(i, k)) {
                keptByBoth.Set(i, k);
                keptByBoth.Set(k, i);
            }
        }
    }

    // A kept cell after the diagonal already holds its value, and its row leaves it alone, so
    // the rows can be written side by side.
    ParallelFor(n, kStepsPerThread / n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            TZytoCell* const* cells = table.RowCells(static_cast<int>(i));
            for (std::size_t k = 0; k < n; ++k) {
                if (!keptByBoth.Test(i, k)) {
                    cells[k]->SetValue(kDemoted);
                } else if (k < i) {
                    cells[k]->SetValue(table.RowCells(static_cast<int>(k))[i]->GetValue());
                }
            }
        }
    });
}

}  // namespace orbitrelle
