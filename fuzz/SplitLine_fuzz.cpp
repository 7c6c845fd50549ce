// The field splitters on any line, held against their plain versions: the table's (in one pass,
// as the loader uses it, and through SplitLine, which appends) and the toolkit's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/PlainReaders.h"
#include "platform/TStringList.h"
#include "table/TFieldSplitter.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TZytoToolkit.h"

namespace {

bool Same(const orbitrelle::TStringList& list, int from, const std::vector<std::string>& fields) {
    if (list.Count() - from != static_cast<int>(fields.size())) return false;
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (list[from + static_cast<int>(k)] != fields[k]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = orbitrelle::plain::SplitLine(line);

    std::vector<std::string> split;
    orbitrelle::TFieldSplitter splitter;
    splitter.Split(line, [&](std::string_view field) { split.emplace_back(field); });
    if (split != expected) __builtin_trap();

    orbitrelle::TZytoPrimitiveTable table;
    orbitrelle::TStringList fields;
    fields.Add("before");
    table.SplitLine(line, fields);
    if (fields[0] != "before" || !Same(fields, 1, expected)) __builtin_trap();

    orbitrelle::GetToolkit().SplitCSVLine(line, fields);
    if (!Same(fields, 0, orbitrelle::plain::SplitCSVLine(line))) __builtin_trap();
    return 0;
}
