#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle::testing_support {

// The table of the lines in the text matrix format: the header (a corner, then the column
// names), then a line a row. For the tests of the table and of what reads tables, which link
// the table library themselves.
inline std::unique_ptr<TZytoPrimitiveTable> TableOf(const std::vector<std::string_view>& lines) {
    TStringList list;
    for (std::string_view line : lines) list.Add(line);
    return std::make_unique<TZytoPrimitiveTable>(list);
}

}  // namespace orbitrelle::testing_support
