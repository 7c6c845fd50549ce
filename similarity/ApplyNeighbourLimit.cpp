#include "similarity/ApplyNeighbourLimit.h"

#include <string>

#include "platform/Exceptions.h"

namespace orbitrelle {

namespace {

constexpr double kDemoted = -1.0;

// Demotes every available cell of the row beyond position limit of its sorted order. Only the
// positions 0 .. limit have to be those of the full sort: the rest are demoted whatever their
// order, so the ranges that lie wholly after limit are left unsorted.
void CutRow(TZytoPrimitiveTable& table, int row, int limit, TCellList& sorted) {
    sorted.Clear();
    TZytoCell* const* cells = table.RowCells(row);
    const int columns = table.GetColumnCount();
    for (int j = 0; j < columns; ++j)
        if (cells[j]->IsAvailable()) sorted.Add(cells[j]);
    sorted.SortPrefix(CompareCells, limit);
    for (int k = limit + 1; k < sorted.Count(); ++k) sorted[k]->SetValue(kDemoted);
}

// Copies the row into the column of the same index, reading in column order, so the rows still
// to come see this row's cut.
void MirrorRow(TZytoPrimitiveTable& table, int row) {
    TZytoCell* const* cells = table.RowCells(row);
    const int rows = table.GetRowCount();
    for (int j = 0; j < rows; ++j) {
        double value;
        try {
            value = cells[j]->GetValue();
        } catch (Exception& e) {
            // An empty field in a large matrix is only found again by its row and column.
            e.Context().Row = std::string(table.GetRowNames()[row]);
            e.Context().Column = std::string(table.GetColumnNames()[j]);
            throw;
        }
        table.RowCells(j)[row]->SetValue(value);
    }
}

}  // namespace

void ApplyNeighbourLimit(TZytoPrimitiveTable& table, int limit) {
    if (limit <= 0 || limit >= table.GetColumnCount()) return;
    TCellList sorted;
    sorted.Reserve(table.GetColumnCount());
    const int rows = table.GetRowCount();
    for (int i = 0; i < rows; ++i) {
        CutRow(table, i, limit, sorted);
        MirrorRow(table, i);
    }
}

}  // namespace orbitrelle
