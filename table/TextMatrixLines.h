#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/TFirstError.h"
#include "platform/THashedStringList.h"
#include "table/TFieldSplitter.h"

namespace orbitrelle {

// The lines of the text matrix format, for every reader of it (the table, and whoever keeps the
// values some other way), so all of them take the same fields and raise the same errors.

// "The line has a value in field N, but the header names only M columns." (or "no columns"),
// counting fields from 1 with the row name as field 1.
std::string BeyondLastColumnMessage(int column, int columns);

// Raises Exception "The <kind> named \"<name>\" was already existing." when names holds name,
// letter case ignored.
void RefuseExistingName(const THashedStringList& names, std::string_view kind,
                        std::string_view name);

// Calls onColumn(name) for every field of the header line after the corner field, in order.
template <typename OnColumn>
void ParseMatrixHeader(std::string_view line, TFieldSplitter& splitter, OnColumn&& onColumn) {
    int field = 0;
    splitter.Split(line, [&](std::string_view text) {
        if (field++ > 0) onColumn(text);
    });
}

// A data line: onName(field 0) first, then onValue(column, value) for every later field that
// reads as a number by the number syntax with separator, in column order; empty fields and
// fields that are not numbers are passed over. Raises EListError (with the column) for a
// non-empty field beyond the last of columns.
template <typename OnName, typename OnValue>
void ParseMatrixLine(std::string_view line, int columns, char separator, TFieldSplitter& splitter,
                     OnName&& onName, OnValue&& onValue) {
    int field = 0;
    splitter.Split(line, [&](std::string_view text) {
        const int column = field++ - 1;
        if (column < 0) {
            onName(text);
            return;
        }
        if (text.empty()) return;
        if (column >= columns) throw EListError(BeyondLastColumnMessage(column, columns), column);
        double value;
        if (TryStrToFloat(text, separator, value)) onValue(column, value);
    });
}

// Takes data lines parsed side by side (Parsed has the member Name; firstError holds the error
// of the first line that failed, by element) in line order, as one pass over the lines would:
// a name that rowNames holds raises the duplicate-row error, else the line's own error is
// rethrown, else take(k) runs and the name is added to rowNames. Element k is line k + 1 of the
// text; an error leaving here carries the 1-based line number in its context.
template <typename Parsed, typename Take>
void TakeParsedLines(std::vector<Parsed>& parsed, const TFirstError& firstError,
                     THashedStringList& rowNames, Take&& take) {
    const std::size_t failed = firstError.Index();
    std::size_t k = 0;
    try {
        for (; k < parsed.size(); ++k) {
            RefuseExistingName(rowNames, "row", parsed[k].Name);
            if (k == failed) firstError.Raise();
            take(k);
            rowNames.Add(parsed[k].Name);
        }
    } catch (Exception& e) {
        e.Context().Line = static_cast<int>(k) + 2;
        throw;
    }
}

}  // namespace orbitrelle
