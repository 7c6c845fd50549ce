#pragma once

// Helpers for the similarity tests: tables from inline matrix text, a compact text of a table's
// cells for exact comparisons, and catching an expected exception to look at it.

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

inline std::unique_ptr<TZytoPrimitiveTable> MakeTable(const std::vector<std::string_view>& lines) {
    TStringList list;
    for (std::string_view line : lines) list.Add(line);
    return std::make_unique<TZytoPrimitiveTable>(list);
}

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

template <typename E, typename F>
std::optional<E> Catch(F&& action) {
    try {
        action();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace orbitrelle
