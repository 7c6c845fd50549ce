// The similarity program's reading of source data on any text, held against the table's: the
// same names and the table's available cells as the ratings, or the same error on the same line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "fuzz/PlainReaders.h"
#include "platform/Exceptions.h"
#include "platform/TStringList.h"
#include "sims/TRatings.h"
#include "table/TZytoPrimitiveTable.h"

namespace {

bool SameNames(const orbitrelle::THashedStringList& a, const orbitrelle::THashedStringList& b) {
    if (a.Count() != b.Count()) return false;
    for (int k = 0; k < a.Count(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Every available cell of the table is a rating of the same value, bit for bit, and there are
// no other ratings.
bool SameValues(const orbitrelle::TZytoPrimitiveTable& table, const orbitrelle::TRatings& ratings) {
    long available = 0;
    for (int u = 0; u < table.GetRowCount(); ++u) {
        orbitrelle::TSparseMatrix::InnerIterator it(ratings.ByUser(), u);
        for (int k = 0; k < table.GetColumnCount(); ++k) {
            if (!table.IsAvailable(u, k)) continue;
            ++available;
            const double value = table.GetValue(u, k);
            if (!it || it.index() != k || std::memcmp(&value, &it.valueRef(), sizeof value) != 0)
                return false;
            ++it;
        }
        if (it) return false;
    }
    return available == ratings.ByUser().nonZeros() && available == ratings.ByItem().nonZeros();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Tables larger than this only measure the machine's memory.
    if (orbitrelle::plain::MostCells(text) > (std::size_t{1} << 20)) return 0;
    orbitrelle::TStringList lines;
    lines.SetText(text);
    std::string tableError;
    int tableLine = 0;
    try {
        const orbitrelle::TZytoPrimitiveTable table(lines);
        const orbitrelle::TRatings ratings(lines);
        if (!SameNames(table.GetRowNames(), ratings.Users()) ||
            !SameNames(table.GetColumnNames(), ratings.Items()) || !SameValues(table, ratings))
            __builtin_trap();
        return 0;
    } catch (const orbitrelle::Exception& e) {
        tableError = std::string(typeid(e).name()) + e.what();
        tableLine = e.Context().Line;
    }
    try {
        const orbitrelle::TRatings ratings(lines);
    } catch (const orbitrelle::Exception& e) {
        if (tableError == std::string(typeid(e).name()) + e.what() && tableLine == e.Context().Line)
            return 0;
    }
    __builtin_trap();
}
