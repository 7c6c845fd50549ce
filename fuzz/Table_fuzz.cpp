// Building a table from any text: it either succeeds with consistent names and sizes, or
// raises one of the system's own errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orbitrelle::TStringList lines;
    lines.SetText(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const orbitrelle::TZytoPrimitiveTable table(lines);
        if (table.GetRowNames().Count() != table.GetRowCount()) __builtin_trap();
        for (int i = 0; i < table.GetRowCount(); ++i) {
            if (table.GetRowNames().IndexOf(table.GetRowNames()[i]) != i) __builtin_trap();
            for (int j = 0; j < table.GetColumnCount(); ++j)
                if (table.IsAvailable(i, j)) (void)table.GetValue(i, j);
        }
    } catch (const orbitrelle::Exception&) {
    }
    return 0;
}
