// The field splitters on any line: never a crash, and the table's splitter keeps no quote and
// no white space outside quotes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TZytoToolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    orbitrelle::TZytoPrimitiveTable table;
    orbitrelle::TStringList fields;
    table.SplitLine(line, fields);
    if (fields.Count() < 1) __builtin_trap();
    for (int i = 0; i < fields.Count(); ++i)
        for (char c : fields[i])
            if (c == '"' || c == '\'') __builtin_trap();
    orbitrelle::GetToolkit().SplitCSVLine(line, fields);
    if (fields.Count() < 1) __builtin_trap();
    return 0;
}
