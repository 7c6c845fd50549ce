#include "similarity/ApplyNeighbourLimit.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/LargeMemory.h"
#include "platform/ListQuickSort.h"

namespace orbitrelle {

namespace {

constexpr double kDemoted = -1.0;

// The rows' values are copied into their columns in tiles of this many rows and columns, so the
// copies read and write whole cache lines instead of one value a row.
constexpr std::size_t kTile = 64;

// The table's values, row after row, in one array: the procedure reads every value of the
// matrix several times, so it works on this copy and writes each cell once at the end.
class TValues {
  public:
    explicit TValues(std::size_t n)
        : FN(n),
          FMemory(AllocateLarge(n * n * sizeof(double))),
          FValues(reinterpret_cast<double*>(FMemory.get())) {}
    double* Row(std::size_t i) noexcept { return FValues + i * FN; }

    // (i, k) = (k, i) for the rows i of [i0, i1) and the columns k of [k0, k1).
    void CopyTransposed(std::size_t i0, std::size_t i1, std::size_t k0, std::size_t k1) noexcept {
        for (std::size_t i = i0; i < i1; ++i)
            for (std::size_t k = k0; k < k1; ++k) FValues[i * FN + k] = FValues[k * FN + i];
    }

  private:
    std::size_t FN;
    TLargeMemory FMemory;
    double* FValues;  // every element is written before it is read
};

// Reads the table into values. Row by row, a cut and then the copy of the row into its column
// read every cell of the row from the diagonal on (those before it were written by earlier
// copies), so the first cell without a value in that order is where the row-by-row procedure
// fails; cells before the diagonal are overwritten before they are read.
void ReadValues(const TZytoPrimitiveTable& table, std::size_t n, TValues& values) {
    for (std::size_t i = 0; i < n; ++i) {
        TZytoCell* const* cells = table.RowCells(static_cast<int>(i));
        double* row = values.Row(i);
        for (std::size_t j = 0; j < n; ++j) {
            if (cells[j]->IsAvailable()) {
                row[j] = cells[j]->GetValue();
            } else if (j >= i) {
                (void)ReadCellValue(table, cells, static_cast<int>(i), static_cast<int>(j));
            }
        }
    }
}

struct TRanked {
    double Value;
    std::size_t Column;
};

// Demotes the row's values beyond position limit of its sorted cell list. The list's quicksort
// on (value, column) pairs makes the same comparisons and exchanges as on the cells, so the
// same cells land at positions 0 .. limit; the ranges after limit need no sorting at all.
void CutRow(double* row, std::size_t n, int limit, std::vector<TRanked>& ranked) {
    for (std::size_t j = 0; j < n; ++j) ranked[j] = {row[j], j};
    ListQuickSort(
        ranked.data(), 0, static_cast<int>(n) - 1, limit + 1,
        [](const TRanked& a, const TRanked& b) { return CompareCellValues(a.Value, b.Value); });
    for (std::size_t k = static_cast<std::size_t>(limit) + 1; k < n; ++k)
        row[ranked[k].Column] = kDemoted;
}

}  // namespace

// Row by row, the procedure cuts row i and then copies it into column i. Row i at its turn thus
// holds, before the diagonal, what the rows above left at column i, and from the diagonal on its
// values from the file; afterwards every pair holds what the later of its two rows left. The
// same is computed here with the copies done in tiles: before a row is cut, the values before
// its diagonal receive the rows above, and at the end the values after the diagonal receive the
// rows below.
void ApplyNeighbourLimit(TZytoPrimitiveTable& table, int limit) {
    if (limit <= 0 || limit >= table.GetColumnCount()) return;
    const auto n = static_cast<std::size_t>(table.GetRowCount());
    TValues values(n);
    ReadValues(table, n, values);

    std::vector<TRanked> ranked(n);
    for (std::size_t b0 = 0; b0 < n; b0 += kTile) {
        const std::size_t b1 = std::min(n, b0 + kTile);
        for (std::size_t i = b0; i < b1; ++i) {
            values.CopyTransposed(i, i + 1, b0, i);
            CutRow(values.Row(i), n, limit, ranked);
        }
        for (std::size_t i0 = b1; i0 < n; i0 += kTile)
            values.CopyTransposed(i0, std::min(n, i0 + kTile), b0, b1);
    }
    for (std::size_t i0 = 0; i0 < n; i0 += kTile) {
        const std::size_t i1 = std::min(n, i0 + kTile);
        for (std::size_t i = i0; i < i1; ++i) values.CopyTransposed(i, i + 1, i + 1, i1);
        for (std::size_t k0 = i1; k0 < n; k0 += kTile)
            values.CopyTransposed(i0, i1, k0, std::min(n, k0 + kTile));
    }

    for (std::size_t i = 0; i < n; ++i) {
        TZytoCell* const* cells = table.RowCells(static_cast<int>(i));
        const double* row = values.Row(i);
        for (std::size_t j = 0; j < n; ++j) cells[j]->SetValue(row[j]);
    }
}

}  // namespace orbitrelle
