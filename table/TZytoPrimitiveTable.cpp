/*
 * Holds a matrix whose rows and columns are found by name. Two hashed name lists give the indices,
 * each row is a vector of cell pointers, and the cells themselves belong to FStore; index k of a
 * name list must mean index k of the rows or of the pointers in every row, so each structural
 * change updates names, pointers and store together. Access by name turns into access by index,
 * which CellAt checks. A table read from text takes its header first, since the column count sizes
 * the rows that are then parsed in parallel.
 */
#include "table/TZytoPrimitiveTable.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "table/TFieldSplitter.h"
#include "table/TextMatrixLines.h"

namespace orbitrelle {

namespace {

// The state brings its own full stop: kind "row", name "x" and state "not existing." give: The row
// named "x" was not existing.
std::string NamedMessage(std::string_view kind, std::string_view name, std::string_view state) {
    std::string message = "The ";
    message.append(kind).append(" named \"").append(name).append("\" was ").append(state);
    return message;
}

// Rebuilds the list from the entries whose flag is clear, so its hash index is rebuilt once.
void KeepUnflagged(THashedStringList& names, const std::vector<bool>& drop) {
    // Holds copies of the names, because the list is emptied before they are added back.
    std::vector<std::string> kept;
    kept.reserve(drop.size());
    for (int k = 0; k < names.Count(); ++k) {
        if (!drop[static_cast<std::size_t>(k)]) kept.emplace_back(names[k]);
    }
    // Nothing was flagged, so the list and its index can stay as they are.
    if (kept.size() == drop.size()) return;
    names.Clear();
    for (const std::string& name : kept) names.Add(name);
}

// The four imports differ only in which kind of line is read, which kind is written and so which
// name lists the cross lines are matched between.
enum class TLineKind { Row, Column };

TLineKind Other(TLineKind kind) {
    return kind == TLineKind::Row ? TLineKind::Column : TLineKind::Row;
}

// Returns the table's live list, not a copy: it grows when a line is added to that table.
const THashedStringList& Names(const TZytoPrimitiveTable& table, TLineKind kind) {
    return kind == TLineKind::Row ? table.GetRowNames() : table.GetColumnNames();
}

// Gives a negative index when the name is missing and add is false; callers take that as "skip
// this one".
int FindOrAdd(TZytoPrimitiveTable& table, TLineKind kind, std::string_view name, bool add) {
    const int index = Names(table, kind).IndexOf(name);
    if (index >= 0 || !add) return index;
    return kind == TLineKind::Row ? table.AddRow(name) : table.AddColumn(name);
}

// Copies one line between tables, matching its cells by name and not by position. The key line is
// the one read, and the cross lines are those that run across it. Target cells whose cross name
// the source lacks are left as they were, which means unavailable if the target line is new.
// Returns the index of the target line.
int ImportLine(TZytoPrimitiveTable& target, const TZytoPrimitiveTable& source, TLineKind keyKind,
               int keyIndex, TLineKind targetKind, bool addMissing) {
    // A copy: adding lines may change the list the name was read from when source is target.
    const std::string keyName(Names(source, keyKind).Get(keyIndex));
    // The target line is made even if none of its cells finds a match; addMissing governs the
    // cross lines only.
    const int targetLine = FindOrAdd(target, targetKind, keyName, true);
    const THashedStringList& crossNames = Names(source, Other(keyKind));
    for (int cross = 0; cross < crossNames.Count(); ++cross) {
        const std::string crossName(crossNames.Get(cross));
        const int found = FindOrAdd(target, Other(targetKind), crossName, addMissing);
        if (found < 0) continue;
        // ImportCell wants row before column on both sides, so the indices swap places for a
        // column. With source row 2 going to target column 5, source cell (2, cross) lands in
        // (found, 5).
        const bool keyIsRow = keyKind == TLineKind::Row;
        const bool targetIsRow = targetKind == TLineKind::Row;
        target.ImportCell(source, keyIsRow ? keyIndex : cross, keyIsRow ? cross : keyIndex,
                          targetIsRow ? targetLine : found, targetIsRow ? found : targetLine);
    }
    return targetLine;
}

}  // namespace

// The columns come first, while there are no rows to extend; each AddRow then makes its whole row
// of cells in one contiguous run. The other order would add the cells one at a time.
TZytoPrimitiveTable::TZytoPrimitiveTable(const TStringList& rowNames,
                                         const TStringList& columnNames) {
    for (int j = 0; j < columnNames.Count(); ++j) AddColumn(columnNames[j]);
    FRows.Reserve(rowNames.Count());
    for (int i = 0; i < rowNames.Count(); ++i) AddRow(rowNames[i]);
}

TZytoPrimitiveTable::TZytoPrimitiveTable(const TStringList& lines) {
    if (lines.Count() == 0) return;
    try {
        TFieldSplitter splitter;
        ParseMatrixHeader(lines[0], splitter, [&](std::string_view name) { AddColumn(name); });
    } catch (Exception& e) {
        // The header is the first line, counted from 1. The exception is caught by reference, so
        // the rethrow carries this line number along.
        e.Context().Line = 1;
        throw;
    }
    // The rows are parsed side by side, then taken in line by line, so names are checked and
    // errors raised in the order of the lines.
    TFirstError firstError;
    // The header must be complete by now: the column count is fixed for all the rows parsed here.
    std::vector<TParsedRow> parsed = ParseRows(lines, GetColumnCount(), firstError);
    FRows.Reserve(lines.Count() - 1);
    TakeParsedLines(parsed, firstError, FRowNames,
                    [&](std::size_t k) { FRows.Add(std::move(parsed[k].Row)); });
}

// Parses every line after the header into a row that is not yet part of the table. Each range of
// lines makes its cells in a store of its own, so the threads do not contend for FStore while
// parsing. A failure is kept in firstError for the caller to raise and does not leave the worker.
std::vector<TZytoPrimitiveTable::TParsedRow> TZytoPrimitiveTable::ParseRows(
    const TStringList& lines, int columns, TFirstError& firstError) {
    // The header has no entry, so parsed[k] belongs to lines[k + 1].
    std::vector<TParsedRow> parsed(static_cast<std::size_t>(lines.Count() - 1));
    const char separator = DecimalSeparator();
    std::mutex storeMutex;
    // More columns make a line dearer, so fewer lines are asked for per thread. The max keeps a
    // header without names from causing a division by zero.
    ParallelFor(parsed.size(), kStepsPerThread / static_cast<std::size_t>(std::max(columns, 1)),
                [&](std::size_t begin, std::size_t end) {
                    TZytoCellStore store;
                    // One block for the whole range, as its cell count is known beforehand.
                    store.Reserve((end - begin) * static_cast<std::size_t>(columns));
                    TFieldSplitter splitter;
                    for (std::size_t k = begin; k < end; ++k) {
                        try {
                            ParseRow(lines[static_cast<int>(k + 1)], columns, separator, splitter,
                                     store, parsed[k]);
                        } catch (...) {
                            firstError.Keep(k);
                            // The lines of a range are taken in ascending order, so its first
                            // failure is also its earliest, and the rest of the range need not be
                            // parsed.
                            break;
                        }
                    }
                    // FStore is shared by the ranges, so they join it one at a time. Absorbing
                    // leaves the cells where they stand, and the pointers in the parsed rows stay
                    // valid after the local store is gone. This happens after a failure too.
                    const std::lock_guard lock(storeMutex);
                    FStore.Absorb(std::move(store));
                });
    return parsed;
}

// Parses one line into parsed, with its cells taken from store. The name callback has to run
// before any value arrives, because it makes the cells that the value callback writes to.
void TZytoPrimitiveTable::ParseRow(std::string_view line, int columns, char separator,
                                   TFieldSplitter& splitter, TZytoCellStore& store,
                                   TParsedRow& parsed) {
    auto row = std::make_unique<TRow>();
    TZytoCell* cells = nullptr;
    // A field that is not a number leaves its cell unavailable.
    ParseMatrixLine(
        line, columns, separator, splitter,
        [&](std::string_view name) {
            parsed.Name.assign(name);
            cells = store.Make(static_cast<std::size_t>(columns));
            row->Cells.reserve(static_cast<std::size_t>(columns));
            for (int j = 0; j < columns; ++j) row->Cells.push_back(cells + j);
        },
        [&](int column, double value) { cells[column].SetValue(value); });
    // Handed over last, so a line that raises leaves no half-filled row behind.
    parsed.Row = std::move(row);
}

int TZytoPrimitiveTable::GetRowCount() const { return FRowNames.Count(); }

int TZytoPrimitiveTable::GetColumnCount() const { return FColumnNames.Count(); }

// The forms that take names only look up the indices. An unknown name gives a negative index,
// which the check in CellAt refuses.
double TZytoPrimitiveTable::GetValue(std::string_view row, std::string_view column) const {
    return GetValue(FRowNames.IndexOf(row), FColumnNames.IndexOf(column));
}

bool TZytoPrimitiveTable::IsAvailable(std::string_view row, std::string_view column) const {
    return IsAvailable(FRowNames.IndexOf(row), FColumnNames.IndexOf(column));
}

// Raises for an unavailable cell as well as for an invalid position; IsAvailable tells the first
// case beforehand.
double TZytoPrimitiveTable::GetValue(int row, int column) const {
    return CellAt(row, column)->GetValue();
}

bool TZytoPrimitiveTable::IsAvailable(int row, int column) const {
    return CellAt(row, column)->IsAvailable();
}

void TZytoPrimitiveTable::SetValue(std::string_view row, std::string_view column, double value) {
    SetValue(FRowNames.IndexOf(row), FColumnNames.IndexOf(column), value);
}

// Also makes the cell available, whatever its state was.
void TZytoPrimitiveTable::SetValue(int row, int column, double value) {
    CellAt(row, column)->SetValue(value);
}

void TZytoPrimitiveTable::SetUnavailable(std::string_view row, std::string_view column) {
    SetUnavailable(FRowNames.IndexOf(row), FColumnNames.IndexOf(column));
}

// Only the flag changes: the cell keeps its number, which shows again if the cell itself is made
// available.
void TZytoPrimitiveTable::SetUnavailable(int row, int column) {
    CellAt(row, column)->SetAvailable(false);
}

TZytoCell* TZytoPrimitiveTable::GetCell(std::string_view row, std::string_view column) const {
    return GetCell(FRowNames.IndexOf(row), FColumnNames.IndexOf(column));
}

// The table stays the owner. The pointer is good until the cell's row or column is deleted or
// SetCell replaces the cell.
TZytoCell* TZytoPrimitiveTable::GetCell(int row, int column) const { return CellAt(row, column); }

void TZytoPrimitiveTable::SetCell(std::string_view row, std::string_view column,
                                  std::unique_ptr<TZytoCell>&& cell) {
    SetCell(FRowNames.IndexOf(row), FColumnNames.IndexOf(column), std::move(cell));
}

// Puts the caller's cell object itself into the table, not a copy of its value, and lets the old
// one go. After a return without an error the caller's pointer is empty.
void TZytoPrimitiveTable::SetCell(int row, int column, std::unique_ptr<TZytoCell>&& cell) {
    // Raises for an invalid position while the caller still owns cell.
    TZytoCell* const replaced = CellAt(row, column);
    if (replaced == cell.get()) {
        // The table owns this cell already; the caller's pointer must not free it too.
        static_cast<void>(cell.release());
        return;
    }
    TZytoCell* const adopted = cell.get();
    // The store owns the new cell before the row points to it, so if adopting fails the row still
    // holds the old one. That one is released last, when nothing in the table refers to it any
    // more.
    FStore.Adopt(std::move(cell));
    FRows[row]->Cells[static_cast<std::size_t>(column)] = adopted;
    Release(replaced);
}

const THashedStringList& TZytoPrimitiveTable::GetRowNames() const { return FRowNames; }

const THashedStringList& TZytoPrimitiveTable::GetColumnNames() const { return FColumnNames; }

void TZytoPrimitiveTable::DeleteRow(std::string_view name) {
    const int index = FRowNames.IndexOf(name);
    if (index < 0) throw Exception(NamedMessage("row", name, "not existing."));
    DeleteRow(index);
}

// Releases the cells before the row goes, since the row holds the pointers by which they are
// found. Name and row leave at the same index, so the later ones move up together.
void TZytoPrimitiveTable::DeleteRow(int index) {
    FRowNames.Delete(index);
    for (TZytoCell* cell : FRows[index]->Cells) Release(cell);
    FRows.Delete(index);
}

void TZytoPrimitiveTable::DeleteColumn(std::string_view name) {
    const int index = FColumnNames.IndexOf(name);
    if (index < 0) throw Exception(NamedMessage("column", name, "not existing."));
    DeleteColumn(index);
}

// Takes one pointer out of every row. Erasing shifts the later cells one place to the left, just
// as the later names shift in the name list.
void TZytoPrimitiveTable::DeleteColumn(int index) {
    FColumnNames.Delete(index);
    for (int i = 0; i < FRows.Count(); ++i) {
        std::vector<TZytoCell*>& cells = FRows[i]->Cells;
        Release(cells[static_cast<std::size_t>(index)]);
        cells.erase(cells.begin() + index);
    }
}

// Adds a row of unavailable cells at the end and returns its index. The name is checked before
// anything changes, so a refused one leaves the table as it was.
int TZytoPrimitiveTable::AddRow(std::string_view name) {
    RefuseExistingName(FRowNames, "row", name);
    const std::size_t columns = static_cast<std::size_t>(GetColumnCount());
    auto row = std::make_unique<TRow>();
    row->Cells.resize(columns);
    // Without columns this is null, and the loop below does not run.
    TZytoCell* cells = FStore.Make(columns);
    for (std::size_t j = 0; j < columns; ++j) row->Cells[j] = cells + j;
    FRows.Add(std::move(row));
    return FRowNames.Add(name);
}

// Every existing row gets one more unavailable cell. These are made singly, so the cells of a row
// need not be neighbours in memory; go through the row's pointers and never step from cell to
// cell.
int TZytoPrimitiveTable::AddColumn(std::string_view name) {
    RefuseExistingName(FColumnNames, "column", name);
    for (int i = 0; i < FRows.Count(); ++i) FRows[i]->Cells.push_back(FStore.Make(1));
    return FColumnNames.Add(name);
}

namespace {

// Gives one dimension of a table (its rows or its columns, own their names) the names of names,
// in their order: overwrites the names it has, adds the rest, then deletes the ones past them,
// by name: the lookup gives the highest index for a name that now stands twice, so this deletes
// the last one even when an overwritten one bears the same name.
template <typename Add, typename Delete>
void TakeNames(THashedStringList& own, const THashedStringList& names, Add add, Delete erase) {
    for (int k = 0; k < names.Count(); ++k) {
        if (k < own.Count()) {
            // Renaming keeps the cells of that line with their old contents; the callers overwrite
            // them afterwards.
            own.Put(k, names[k]);
        } else {
            // The add functions refuse a name that is present, so the overwriting has to come
            // first: going from "a" to "b", "a", position 0 turns into "b" before "a" is added
            // anew.
            add(names[k]);
        }
    }
    while (own.Count() > names.Count()) erase(std::string(own[own.Count() - 1]));
}

}  // namespace

// Changes the number and names of the rows but copies no values; Assign and AssignTransposed do
// that next.
void TZytoPrimitiveTable::TakeRowNames(const THashedStringList& names) {
    TakeNames(
        FRowNames, names, [this](std::string_view name) { AddRow(name); },
        [this](const std::string& name) { DeleteRow(name); });
}

void TZytoPrimitiveTable::TakeColumnNames(const THashedStringList& names) {
    TakeNames(
        FColumnNames, names, [this](std::string_view name) { AddColumn(name); },
        [this](const std::string& name) { DeleteColumn(name); });
}

// Makes this table equal to source in names and cells, keeping the cell objects that already fit.
// Each cell is copied by its own Assign, so its extra value comes along, which the imports do not
// bring.
void TZytoPrimitiveTable::Assign(const TZytoPrimitiveTable& source) {
    const int columns = source.GetColumnCount();
    const int rows = source.GetRowCount();
    // Columns before rows, so rows that have to be added are made at full width at once.
    TakeColumnNames(source.FColumnNames);
    TakeRowNames(source.FRowNames);
    for (int i = 0; i < rows; ++i) {
        TZytoCell* const* cells = RowCells(i);
        TZytoCell* const* sourceCells = source.RowCells(i);
        for (int j = 0; j < columns; ++j) cells[j]->Assign(*sourceCells[j]);
    }
}

// As Assign, but with the roles of rows and columns swapped: a source of 2 rows and 3 columns
// gives 3 rows and 2 columns, and source cell (1, 2) lands in (2, 1).
void TZytoPrimitiveTable::AssignTransposed(const TZytoPrimitiveTable& source) {
    const int columns = source.GetRowCount();
    const int rows = source.GetColumnCount();
    TakeColumnNames(source.FRowNames);
    TakeRowNames(source.FColumnNames);
    for (int j = 0; j < rows; ++j) {
        TZytoCell* const* cells = RowCells(j);
        for (int c = 0; c < columns; ++c) cells[c]->Assign(*source.RowCells(c)[j]);
    }
}

// Carries over the value and the availability but not the extra value. Where the source cell is
// unavailable, the target cell is only flagged and its old number stays stored.
void TZytoPrimitiveTable::ImportCell(const TZytoPrimitiveTable& source, int sourceRow,
                                     int sourceColumn, int row, int column) {
    if (source.IsAvailable(sourceRow, sourceColumn)) {
        SetValue(row, column, source.GetValue(sourceRow, sourceColumn));
    } else {
        SetUnavailable(row, column);
    }
}

int TZytoPrimitiveTable::ImportRow(const TZytoPrimitiveTable& source, int sourceRow,
                                   bool addMissingColumns) {
    return ImportLine(*this, source, TLineKind::Row, sourceRow, TLineKind::Row, addMissingColumns);
}

// The row's name becomes a column name here, and the source's column names are looked up among
// this table's rows.
int TZytoPrimitiveTable::ImportRowAsColumn(const TZytoPrimitiveTable& source, int sourceRow,
                                           bool addMissingRows) {
    return ImportLine(*this, source, TLineKind::Row, sourceRow, TLineKind::Column, addMissingRows);
}

int TZytoPrimitiveTable::ImportColumn(const TZytoPrimitiveTable& source, int sourceColumn,
                                      bool addMissingRows) {
    return ImportLine(*this, source, TLineKind::Column, sourceColumn, TLineKind::Column,
                      addMissingRows);
}

// The source column's name becomes a row name here, and the source's row names are looked up among
// this table's columns.
int TZytoPrimitiveTable::ImportColumnAsRow(const TZytoPrimitiveTable& source, int sourceColumn,
                                           bool addMissingColumns) {
    return ImportLine(*this, source, TLineKind::Column, sourceColumn, TLineKind::Row,
                      addMissingColumns);
}

int TZytoPrimitiveTable::GetAvailableCountInRow(int row) const {
    int count = 0;
    for (int c = 0; c < GetColumnCount(); ++c) count += CellAt(row, c)->IsAvailable() ? 1 : 0;
    return count;
}

int TZytoPrimitiveTable::GetAvailableCountInColumn(int column) const {
    int count = 0;
    for (int r = 0; r < GetRowCount(); ++r) count += CellAt(r, column)->IsAvailable() ? 1 : 0;
    return count;
}

// Collects the cells of the columns where both rows have a value, so the two lists end up equally
// long. They hold pointers to the table's own cells, not copies.
void TZytoPrimitiveTable::GetCommonSortedRows(int rowA, int rowB, TCellList& listA,
                                              TCellList& listB) const {
    listA.Clear();
    listB.Clear();
    for (int c = 0; c < GetColumnCount(); ++c) {
        TZytoCell* a = CellAt(rowA, c);
        TZytoCell* b = CellAt(rowB, c);
        // The sorting below reads the values, and reading an unavailable cell raises, so both have
        // to be available.
        if (a->IsAvailable() && b->IsAvailable()) {
            listA.Add(a);
            listB.Add(b);
        }
    }
    // Each list is sorted on its own, so afterwards the same position in both need not mean the
    // same column. With 3, 1 in one row and 5, 9 in the other, the 1 shares its column with the 9
    // wherever the sorting puts them.
    listA.Sort(CompareCells);
    listB.Sort(CompareCells);
}

// Lists the row's available cells only, so the list may be shorter than the row. Earlier contents
// of the list are dropped.
void TZytoPrimitiveTable::GetSortedRow(int row, TCellList& list) const {
    list.Clear();
    for (int c = 0; c < GetColumnCount(); ++c) {
        TZytoCell* cell = CellAt(row, c);
        if (cell->IsAvailable()) list.Add(cell);
    }
    list.Sort(CompareCells);
}

void TZytoPrimitiveTable::GetSortedColumn(int column, TCellList& list) const {
    list.Clear();
    for (int r = 0; r < GetRowCount(); ++r) {
        TZytoCell* cell = CellAt(r, column);
        if (cell->IsAvailable()) list.Add(cell);
    }
    list.Sort(CompareCells);
}

// The numbers stay stored in the cells; only their flags are cleared.
void TZytoPrimitiveTable::SetAllUnavailable() {
    for (int i = 0; i < GetRowCount(); ++i) {
        for (int j = 0; j < GetColumnCount(); ++j) SetUnavailable(i, j);
    }
}

// Appends to values without clearing it: an array of 2 entries and a row with 3 available cells
// give 5 entries. An array used again must be emptied by the caller.
void TZytoPrimitiveTable::GetRowValues(int row, TValueArray& values) const {
    for (int c = 0; c < GetColumnCount(); ++c) {
        const TZytoCell* cell = CellAt(row, c);
        if (!cell->IsAvailable()) continue;
        values.SetLength(values.Length() + 1);
        values[values.Length() - 1] = cell->GetValue();
    }
}

void TZytoPrimitiveTable::GetColumnValues(int column, TValueArray& values) const {
    for (int r = 0; r < GetRowCount(); ++r) {
        const TZytoCell* cell = CellAt(r, column);
        if (!cell->IsAvailable()) continue;
        values.SetLength(values.Length() + 1);
        values[values.Length() - 1] = cell->GetValue();
    }
}

// Appends to fields without clearing it. An empty line adds one empty field, and a,"b,c" adds the
// two fields a and b,c.
void TZytoPrimitiveTable::SplitLine(std::string_view line, TStringList& fields) const {
    TFieldSplitter splitter;
    splitter.Split(line, [&fields](std::string_view field) { fields.Add(field); });
}

// Removes the row and the column of each name in one pass over the table instead of one pass a
// name. It marks what goes, gathers the leaving cells while the rows close up, releases them, and
// then shortens the row and name lists. An unknown name ends the marking, but what was marked
// before it is still deleted: for A, Z, B with Z unknown, A goes, B stays and the error names Z.
void TZytoPrimitiveTable::DeleteRowsAndColumns(const TStringList& names) {
    // The names are looked up in the lists as they stand; a name already marked counts as gone,
    // which is what deleting one after another would find.
    std::vector<bool> dropRow(static_cast<std::size_t>(GetRowCount()), false);
    std::vector<bool> dropColumn(static_cast<std::size_t>(GetColumnCount()), false);
    // Kept until the deletions are done and raised as the last step.
    std::optional<Exception> failure;
    for (int k = 0; k < names.Count(); ++k) {
        const std::string_view name = names[k];
        const int row = FRowNames.IndexOf(name);
        if (row < 0 || dropRow[static_cast<std::size_t>(row)]) {
            failure.emplace(NamedMessage("row", name, "not existing."));
            break;
        }
        // Marked before the column is looked up, so a name that only a row bears still loses that
        // row before the error is raised.
        dropRow[static_cast<std::size_t>(row)] = true;
        const int column = FColumnNames.IndexOf(name);
        if (column < 0 || dropColumn[static_cast<std::size_t>(column)]) {
            failure.emplace(NamedMessage("column", name, "not existing."));
            break;
        }
        dropColumn[static_cast<std::size_t>(column)] = true;
    }

    // Everything is allocated before the first change: where each kept row puts the cells that
    // leave with the columns, and room for all the cells that leave.
    const auto rows = static_cast<std::size_t>(FRows.Count());
    const auto columns = static_cast<std::size_t>(GetColumnCount());
    std::size_t droppedColumns = 0;
    for (bool drop : dropColumn) droppedColumns += drop ? 1 : 0;
    // Gives every row its own stretch of leaving, so the threads write side by side without a
    // lock. With 3 rows and 4 columns, dropping row 1 and one column makes the rows give up 1, 4
    // and 1 cells: the stretches start at 0, 1 and 5, and 6 cells leave in all.
    std::vector<std::size_t> firstLeaving(rows, 0);
    std::size_t leavingCount = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        firstLeaving[i] = leavingCount;
        leavingCount += dropRow[i] ? columns : droppedColumns;
    }
    std::vector<TZytoCell*> leaving(leavingCount);
    // The rows close up side by side; the cells that leave are released afterwards on this
    // thread, since releasing an adopted cell changes the store.
    ParallelFor(rows, kStepsPerThread / std::max<std::size_t>(columns, 1),
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i) {
                        std::vector<TZytoCell*>& cells = FRows[static_cast<int>(i)]->Cells;
                        TZytoCell** out = leaving.data() + firstLeaving[i];
                        if (dropRow[i]) {
                            // A dropped row gives up all its cells, those in dropped columns
                            // included, so each leaving cell is listed exactly once.
                            std::copy(cells.begin(), cells.end(), out);
                            continue;
                        }
                        if (droppedColumns == 0) continue;
                        std::size_t kept = 0;
                        // Closes the row up in place. kept never passes j, so no pointer is
                        // overwritten before it is read: dropping column 1 of four moves cells 2
                        // and 3 to places 1 and 2, and the resize cuts off the last place.
                        for (std::size_t j = 0; j < cells.size(); ++j) {
                            if (dropColumn[j]) {
                                *out++ = cells[j];
                            } else {
                                cells[kept++] = cells[j];
                            }
                        }
                        cells.resize(kept);
                    }
                });
    for (TZytoCell* cell : leaving) Release(cell);
    // Rows and row names are thinned by the same flags, which keeps their indices matched.
    FRows.DeleteFlagged(dropRow);
    KeepUnflagged(FRowNames, dropRow);
    KeepUnflagged(FColumnNames, dropColumn);
    if (failure) throw *failure;
}

// The bounds check behind access by index. The column is compared with the row's own cell count,
// and a negative one is refused before the cast to an unsigned type could turn it into a huge
// number. The cell returned can be changed even though the table is const here.
TZytoCell* TZytoPrimitiveTable::CellAt(int row, int column) const {
    const std::vector<TZytoCell*>& cells = FRows[row]->Cells;
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) throw EListError(column);
    return cells[static_cast<std::size_t>(column)];
}

void TZytoPrimitiveTable::Release(TZytoCell* cell) noexcept { FStore.Free(cell); }

// Reads one cell and, if that raises, adds where it happened before passing the error on. cells
// must be the pointers of that same row: the index is not checked here, and row serves only to
// name the place.
double ReadCellValueNamingIt(const TZytoPrimitiveTable& table, TZytoCell* const* cells, int row,
                             int column) {
    try {
        return cells[column]->GetValue();
    } catch (Exception& e) {
        ErrorContext& context = e.Context();
        // Fills in only what is still unset, so a place recorded nearer to the error is kept.
        if (context.File.empty()) context.File = table.GetFileName();
        if (!context.Row) context.Row = std::string(table.GetRowNames()[row]);
        if (!context.Column) context.Column = std::string(table.GetColumnNames()[column]);
        throw;
    }
}

// Both cells must be available, since GetValue raises otherwise; the sorted lists above take in
// only such cells.
int CompareCells(const TZytoCell* first, const TZytoCell* second) {
    return CompareCellValues(first->GetValue(), second->GetValue());
}

}  // namespace orbitrelle
