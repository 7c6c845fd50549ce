#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TList.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

// Helpers shared by the table's tests.
namespace orbitrelle::table_testing {

inline void Fill(TStringList& list, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) list.Add(line);
}

inline std::unique_ptr<TZytoPrimitiveTable> TableOf(std::initializer_list<std::string_view> lines) {
    TStringList list;
    Fill(list, lines);
    return std::make_unique<TZytoPrimitiveTable>(list);
}

inline std::vector<std::string> Entries(const TStringList& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.Count(); ++i) entries.emplace_back(list[i]);
    return entries;
}

// "A,B | u1: 1.5 _ | u2: _ 2": the column names, then each row's name and cells, "_" for an
// unavailable cell.
inline std::string Render(const TZytoPrimitiveTable& table) {
    std::ostringstream out;
    for (int j = 0; j < table.GetColumnCount(); ++j)
        out << (j ? "," : "") << table.GetColumnNames()[j];
    for (int i = 0; i < table.GetRowCount(); ++i) {
        out << " | " << table.GetRowNames()[i] << ":";
        for (int j = 0; j < table.GetColumnCount(); ++j) {
            if (table.IsAvailable(i, j)) {
                out << " " << table.GetValue(i, j);
            } else {
                out << " _";
            }
        }
    }
    return out.str();
}

inline std::vector<TZytoCell*> Items(const TCellList& list) {
    std::vector<TZytoCell*> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

inline std::vector<double> Values(const TCellList& list) {
    std::vector<double> values;
    for (int i = 0; i < list.Count(); ++i) values.push_back(list[i]->GetValue());
    return values;
}

}  // namespace orbitrelle::table_testing
