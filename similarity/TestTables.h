#pragma once

// Helpers for the similarity tests: a compact text of a table's cells for exact comparisons, and
// the shared ones they use.

#include <sstream>
#include <string>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"
#include "testing/TableOf.h"
#include "testing/TextOf.h"

namespace orbitrelle {

using testing_support::Catch;
using testing_support::TableOf;

// Rows separated by " | ", cells by a space, "_" for a cell without a value.
inline std::string Render(const TZytoPrimitiveTable& table) {
    std::ostringstream out;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        if (i > 0) out << " |";
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            if (i > 0 || j > 0) out << ' ';
            if (table.IsAvailable(i, j))
                out << table.GetValue(i, j);
            else
                out << '_';
        }
    }
    return out.str();
}

// The names separated by a space.
inline std::string Render(const TStringList& names) {
    std::string text;
    for (int k = 0; k < names.Count(); ++k) {
        if (k > 0) text += ' ';
        text += names[k];
    }
    return text;
}

}  // namespace orbitrelle
