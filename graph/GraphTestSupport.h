#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle::graphtest {

// A table in the text matrix format: header line (corner, column names), then one line a row.
inline std::unique_ptr<TZytoPrimitiveTable> TableFromText(std::string text) {
    TStringList lines;
    lines.SetText(std::move(text));
    return std::make_unique<TZytoPrimitiveTable>(lines);
}

// A table that has only rows: all that the node writer and the user/item lookups read.
inline std::unique_ptr<TZytoPrimitiveTable> TableWithRows(const std::vector<std::string>& names) {
    auto table = std::make_unique<TZytoPrimitiveTable>();
    for (const std::string& name : names) table->AddRow(name);
    return table;
}

inline std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list[i]);
    return lines;
}

// The console bytes of one running figure, given as %5.2f writes it (" 0.00", "50.00").
inline std::string Figure(std::string_view shown) {
    return "\b\b\b\b\b\b" + std::string(shown) + "%";
}

// The bytes that end every writer's step: the final figure, its newline and the empty line.
inline const std::string kStepEnd = "\b\b\b\b\b\b100.00%\n\n";

}  // namespace orbitrelle::graphtest
