#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle::testing_support {

// Tables from text and back, for the tests of the table and of what reads tables (test code
// only: no library includes it).

// The table of the lines in the text matrix format: the header (a corner, then the column
// names), then a line a row.
inline std::unique_ptr<TZytoPrimitiveTable> TableOf(const std::vector<std::string_view>& lines) {
    TStringList list;
    for (std::string_view line : lines) list.Add(line);
    return std::make_unique<TZytoPrimitiveTable>(list);
}

// The cell's value, "_" when it has none.
inline void AppendCell(std::ostringstream& out, const TZytoPrimitiveTable& table, int i, int j) {
    if (table.IsAvailable(i, j))
        out << table.GetValue(i, j);
    else
        out << '_';
}

// The cells alone, row by row, for square matrices whose names are checked apart:
// "1 0.5 | 0.5 1".
inline std::string RenderCells(const TZytoPrimitiveTable& table) {
    std::ostringstream out;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        if (i > 0) out << " |";
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            if (i > 0 || j > 0) out << ' ';
            AppendCell(out, table, i, j);
        }
    }
    return out.str();
}

// The column names, then each row's name and cells: "A,B | u1: 1.5 _ | u2: _ 2".
inline std::string Render(const TZytoPrimitiveTable& table) {
    std::ostringstream out;
    for (int j = 0; j < table.GetColumnCount(); ++j)
        out << (j ? "," : "") << table.GetColumnNames()[j];
    for (int i = 0; i < table.GetRowCount(); ++i) {
        out << " | " << table.GetRowNames()[i] << ":";
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            out << ' ';
            AppendCell(out, table, i, j);
        }
    }
    return out.str();
}

}  // namespace orbitrelle::testing_support
