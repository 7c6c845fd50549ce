#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"
#include "testing/TextOf.h"

namespace orbitrelle::graphtest {

// A table that has only rows: all that the node writer and the user/item lookups read.
inline std::unique_ptr<TZytoPrimitiveTable> TableWithRows(const std::vector<std::string>& names) {
    auto table = std::make_unique<TZytoPrimitiveTable>();
    for (const std::string& name : names) table->AddRow(name);
    return table;
}

using testing_support::LinesOf;

// The console bytes of one running figure, given as %5.2f writes it (" 0.00", "50.00").
inline std::string Figure(std::string_view shown) {
    return "\b\b\b\b\b\b" + std::string(shown) + "%";
}

// The bytes that end every writer's step: the final figure, its newline and the empty line.
inline const std::string kStepEnd = "\b\b\b\b\b\b100.00%\n\n";

}  // namespace orbitrelle::graphtest
