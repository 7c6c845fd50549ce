// Building a table from any text, held against a plain model of the text matrix format: the
// same names and cells, or the same first error on the same line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/PlainReaders.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace {

// The model's verdict on one text: a whole table, or the first error together with what was read
// before it. Each inner vector of Cells is as long as Columns, and an empty optional stands for a
// cell the table must report as unavailable.
struct TExpected {
    std::vector<std::string> Columns;
    std::vector<std::string> Rows;
    std::vector<std::vector<std::optional<double>>> Cells;
    int ErrorLine = 0;      // 1-based; 0 when the table builds
    std::string Message;    // a repeated name's; empty for a value beyond the last column
    int RefusedColumn = 0;  // for a value beyond the last column
};

// Repeats are judged by SameTextAscii, for columns and rows alike, while SameNames below wants the
// exact text.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& known : names)
        if (orbitrelle::SameTextAscii(known, name)) return true;
    return false;
}

// Stops at the first error, so the order of checks is part of the format: header names from left
// to right, then for each line its row name before its values. With the header ",a,b", the line
// "r,1,,x" ends at k = 3 with ErrorLine 2 and RefusedColumn 2, since the column check comes before
// the number is read.
TExpected Build(const orbitrelle::TStringList& lines) {
    TExpected e;
    if (lines.Count() == 0) return e;
    const std::vector<std::string> header = orbitrelle::plain::SplitLine(lines[0]);
    for (std::size_t k = 1; k < header.size(); ++k) {
        if (Holds(e.Columns, header[k])) {
            e.ErrorLine = 1;
            e.Message = "The column named \"" + header[k] + "\" was already existing.";
            return e;
        }
        e.Columns.push_back(header[k]);
    }
    for (int i = 1; i < lines.Count(); ++i) {
        // SplitLine gives at least one field even for an empty line, so fields[0] exists; an empty
        // line is a row with an empty name, and a second one is a repeat.
        const std::vector<std::string> fields = orbitrelle::plain::SplitLine(lines[i]);
        if (Holds(e.Rows, fields[0])) {
            e.ErrorLine = i + 1;
            e.Message = "The row named \"" + fields[0] + "\" was already existing.";
            return e;
        }
        e.Rows.push_back(fields[0]);
        e.Cells.emplace_back(e.Columns.size());
        for (std::size_t k = 1; k < fields.size(); ++k) {
            // Skipped before the column check, so surplus commas at the end of a line are no
            // error.
            if (fields[k].empty()) continue;
            if (k - 1 >= e.Columns.size()) {
                e.ErrorLine = i + 1;
                e.RefusedColumn = static_cast<int>(k - 1);
                return e;
            }
            double value = 0;
            // Text that is no number leaves the cell unavailable and raises no error.
            if (orbitrelle::plain::ReadFloat(fields[k], orbitrelle::DecimalSeparator(), value))
                e.Cells.back()[k - 1] = value;
        }
    }
    return e;
}

bool SameNames(const orbitrelle::TStringList& names, const std::vector<std::string>& expected) {
    if (names.Count() != static_cast<int>(expected.size())) return false;
    for (int k = 0; k < names.Count(); ++k)
        if (names[k] != expected[static_cast<std::size_t>(k)]) return false;
    return true;
}

// Indexes the model by the table's own counts, so it may run only after SameNames has matched both
// columns and rows, as the order of the conditions at the call ensures.
bool SameCells(const orbitrelle::TZytoPrimitiveTable& table, const TExpected& e) {
    for (int i = 0; i < table.GetRowCount(); ++i) {
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            const std::optional<double>& cell =
                e.Cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (table.IsAvailable(i, j) != cell.has_value()) return false;
            if (!cell) continue;
            const double value = table.GetValue(i, j);
            // Comparing bytes tells -0.0 from 0.0, which == would accept as equal.
            if (std::memcmp(&value, &*cell, sizeof value) != 0) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Tables larger than this only measure the machine's memory.
    if (orbitrelle::plain::MostCells(text) > (std::size_t{1} << 20)) return 0;
    orbitrelle::TStringList lines;
    lines.SetText(text);
    const TExpected expected = Build(lines);
    try {
        const orbitrelle::TZytoPrimitiveTable table(lines);
        if (expected.ErrorLine != 0) __builtin_trap();
        if (!SameNames(table.GetColumnNames(), expected.Columns) ||
            !SameNames(table.GetRowNames(), expected.Rows) || !SameCells(table, expected))
            __builtin_trap();
        // Looking up a row's name must lead back to that same row.
        for (int i = 0; i < table.GetRowCount(); ++i)
            if (table.GetRowNames().IndexOf(table.GetRowNames()[i]) != i) __builtin_trap();
    } catch (const orbitrelle::Exception& e) {
        if (expected.ErrorLine == 0 || e.Context().Line != expected.ErrorLine) __builtin_trap();
        const auto* listError = dynamic_cast<const orbitrelle::EListError*>(&e);
        // Message can tell the two errors apart because a repeated name's text is never empty,
        // even when the name is. A value beyond the last column must be an EListError carrying its
        // zero-based column; a repeated name must be some other exception.
        if (expected.Message.empty()) {
            if (listError == nullptr || listError->Index() != expected.RefusedColumn)
                __builtin_trap();
        } else if (listError != nullptr || e.what() != expected.Message) {
            __builtin_trap();
        }
    }
    return 0;
}
