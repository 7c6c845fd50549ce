#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/TFirstError.h"
#include "platform/THashedStringList.h"
#include "platform/TList.h"
#include "platform/TObjectList.h"
#include "platform/TStringList.h"
#include "platform/TValueArray.h"
#include "table/TFieldSplitter.h"
#include "table/TZytoCell.h"
#include "table/TZytoCellStore.h"

namespace orbitrelle {

using TCellList = TList<TZytoCell>;

// A matrix of cells whose rows and columns bear names, unique within their list when ASCII
// letter case is ignored. Cell (i, j) is element j of row i. The table owns its cells: a cell
// handed out (GetCell, the sorted cell lists) stays the same object until its own row or column
// is deleted, SetCell replaces it, or the table is destroyed.
//
// Index errors: a row index outside the rows, or a column index outside the columns, raises
// EListError with that index (the row index is tried first). The by-name operations look both
// names up and go on with -1 for a missing name.
class TZytoPrimitiveTable {
  public:
    TZytoPrimitiveTable() = default;
    // AddColumn for every column name, then AddRow for every row name, in order.
    TZytoPrimitiveTable(const TStringList& rowNames, const TStringList& columnNames);
    // The table that the lines describe in the text matrix format: line 0 the header (a corner
    // field, then the column names), every later line a row (its name, then one field per
    // column). An empty field or one that is not a number leaves its cell unavailable. Raises
    // the AddRow/AddColumn errors for a repeated name and EListError for a non-empty field
    // beyond the last column; the error's context then carries the 1-based line number.
    explicit TZytoPrimitiveTable(const TStringList& lines);
    virtual ~TZytoPrimitiveTable() = default;
    TZytoPrimitiveTable(const TZytoPrimitiveTable&) = delete;
    TZytoPrimitiveTable& operator=(const TZytoPrimitiveTable&) = delete;

    virtual int GetRowCount() const;
    virtual int GetColumnCount() const;

    virtual double GetValue(std::string_view row, std::string_view column) const;
    virtual bool IsAvailable(std::string_view row, std::string_view column) const;
    // The cell's GetValue: EInvalidArgument "The cell's value is unavailable." passes through.
    virtual double GetValue(int row, int column) const;
    virtual bool IsAvailable(int row, int column) const;
    virtual void SetValue(std::string_view row, std::string_view column, double value);
    virtual void SetValue(int row, int column, double value);
    // The cell becomes unavailable and keeps its value.
    virtual void SetUnavailable(std::string_view row, std::string_view column);
    virtual void SetUnavailable(int row, int column);
    // The table's own cell; the caller must not free it.
    virtual TZytoCell* GetCell(std::string_view row, std::string_view column) const;
    virtual TZytoCell* GetCell(int row, int column) const;
    // Puts cell in the place of the cell at (row, column) and frees the replaced one; the table
    // takes cell over and empties the caller's pointer. When cell is the very cell standing
    // there, nothing changes. On an invalid position it raises before anything changes and the
    // caller keeps the cell. REQUIRES: cell is not null and belongs to no table.
    virtual void SetCell(std::string_view row, std::string_view column,
                         std::unique_ptr<TZytoCell>&& cell);
    virtual void SetCell(int row, int column, std::unique_ptr<TZytoCell>&& cell);

    // The live name lists: read them, do not change them.
    virtual const THashedStringList& GetRowNames() const;
    virtual const THashedStringList& GetColumnNames() const;

    // Deleting frees the row's (column's) cells at once; those behind it move up (left).
    // By name: raises Exception "The row named \"<name>\" was not existing." (the column
    // likewise) for a missing name. By index: EStringListError with the index outside the list.
    virtual void DeleteRow(std::string_view name);
    virtual void DeleteRow(int index);
    virtual void DeleteColumn(std::string_view name);
    virtual void DeleteColumn(int index);

    // Appends a row (column) of new unavailable cells and returns its index. Raises Exception
    // "The row named \"<name>\" was already existing." (the column likewise) when the name is
    // there, letter case ignored; the table is then unchanged.
    virtual int AddRow(std::string_view name);
    virtual int AddColumn(std::string_view name);

    // Makes this table a copy of source (names, order, availability, value and extra value),
    // keeping the cell objects at positions that exist in both.
    virtual void Assign(const TZytoPrimitiveTable& source);
    // Makes this table the transpose of source. REQUIRES: &source != this.
    virtual void AssignTransposed(const TZytoPrimitiveTable& source);

    // Copies availability and value (never the extra value) of one source cell; an unavailable
    // source cell makes the target unavailable with its own value kept.
    virtual void ImportCell(const TZytoPrimitiveTable& source, int sourceRow, int sourceColumn,
                            int row, int column);
    // Merge one source line into the line of this table that bears its name (added when
    // missing), matching the cross lines by name; addMissing adds cross lines this table lacks,
    // otherwise those are skipped. Return the target line's index. A source index outside the
    // source raises EStringListError before this table changes.
    virtual int ImportRow(const TZytoPrimitiveTable& source, int sourceRow, bool addMissingColumns);
    virtual int ImportRowAsColumn(const TZytoPrimitiveTable& source, int sourceRow,
                                  bool addMissingRows);
    virtual int ImportColumn(const TZytoPrimitiveTable& source, int sourceColumn,
                             bool addMissingRows);
    virtual int ImportColumnAsRow(const TZytoPrimitiveTable& source, int sourceColumn,
                                  bool addMissingColumns);

    virtual int GetAvailableCountInRow(int row) const;
    virtual int GetAvailableCountInColumn(int column) const;

    // The cells of rows A and B at the columns where both are available, each list sorted by
    // itself with CompareCells. The lists are cleared first.
    virtual void GetCommonSortedRows(int rowA, int rowB, TCellList& listA, TCellList& listB) const;
    // The available cells of the row (column), sorted by CompareCells. The list is cleared first.
    virtual void GetSortedRow(int row, TCellList& list) const;
    virtual void GetSortedColumn(int column, TCellList& list) const;

    // Every cell unavailable; the values stay in the cells.
    virtual void SetAllUnavailable();

    // Append the values of the row's (column's) available cells to values, in order.
    virtual void GetRowValues(int row, TValueArray& values) const;
    virtual void GetColumnValues(int column, TValueArray& values) const;

    // Appends the fields of line to fields: commas separate them except inside quotes (the
    // double quote and the apostrophe switch one inside-quotes state); quote characters are
    // dropped; outside quotes white space (codes 9 to 13 and 32) is dropped.
    virtual void SplitLine(std::string_view line, TStringList& fields) const;

    // For each name in order: DeleteRow, then DeleteColumn, by that name; the same result and
    // the same first error as those calls one after another, in one pass over the table.
    void DeleteRowsAndColumns(const TStringList& names);

    // The cells of a row in column order, for loops that read a whole row. Valid until the
    // table changes. REQUIRES: 0 <= row < GetRowCount().
    TZytoCell* const* RowCells(int row) const noexcept { return FRows[row]->Cells.data(); }

    // The file the table was read from, which the context of an error about one of its cells
    // names (ReadCellValue); empty unless set.
    const std::string& GetFileName() const noexcept { return FFileName; }
    void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

  private:
    struct TRow {
        std::vector<TZytoCell*> Cells;
    };
    // A line of the text matrix format, parsed: its name and, unless the parse failed, its row.
    struct TParsedRow {
        std::string Name;
        std::unique_ptr<TRow> Row;
    };

    // Lines 1 .. of lines, parsed side by side, their cells taken into FStore. A thread stops at
    // the first line it cannot parse, whose error it keeps in firstError by the line's element.
    std::vector<TParsedRow> ParseRows(const TStringList& lines, int columns,
                                      TFirstError& firstError);
    static void ParseRow(std::string_view line, int columns, char separator,
                         TFieldSplitter& splitter, TZytoCellStore& store, TParsedRow& parsed);

    TZytoCell* CellAt(int row, int column) const;
    void Release(TZytoCell* cell) noexcept;
    // The row (column) names become names, in their order, by AddRow and DeleteRow (AddColumn,
    // DeleteColumn) where the counts differ; the cells of a kept row (column) stay as they are.
    void TakeRowNames(const THashedStringList& names);
    void TakeColumnNames(const THashedStringList& names);

    THashedStringList FRowNames;
    THashedStringList FColumnNames;
    TObjectList<TRow> FRows;
    TZytoCellStore FStore;
    std::string FFileName;
};

// Values closer than this are equal in the order of cells.
inline constexpr double kCellOrderTolerance = 1e-6;

// The order of two cells for the sorts: CompareCellValues of their values. REQUIRES: both cells
// available.
int CompareCells(const TZytoCell* first, const TZytoCell* second);

// ReadCellValue's way for a cell without a value, out of line.
double ReadCellValueNamingIt(const TZytoPrimitiveTable& table, TZytoCell* const* cells, int row,
                             int column);

// The value of cells[column], where cells is table.RowCells(row). A cell without a value raises
// EInvalidArgument whose context names the table's file, the row and the column (where nothing
// named them yet), so the empty field can be found again in a large matrix.
inline double ReadCellValue(const TZytoPrimitiveTable& table, TZytoCell* const* cells, int row,
                            int column) {
    // On hot loops: the test inline, the naming out of line.
    if (cells[column]->IsAvailable()) return cells[column]->GetValue();
    return ReadCellValueNamingIt(table, cells, row, column);
}

// The order of two values: 0 when they lie within kCellOrderTolerance of each other (the
// toolkit's EqualsWithin, so a difference that is not a number counts as equal), else -1 when
// the first is greater, 1 when it is less. So the larger value comes first.
inline int CompareCellValues(double a, double b) noexcept {
    if (!(std::fabs(a - b) > kCellOrderTolerance)) return 0;
    return a >= b ? -1 : 1;
}

}  // namespace orbitrelle
