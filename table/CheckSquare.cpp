/*
 * Refuses a table whose row and column counts differ; a 3 by 1 table is reported with "3 rows and
 * 1 column". An empty table passes, as 0 equals 0.
 */
#include "table/CheckSquare.h"

#include <string>

#include "platform/Exceptions.h"

namespace orbitrelle {

namespace {
// Zero takes the plural too: "0 rows".
std::string Count(int count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
}  // namespace

void CheckSquare(const TZytoPrimitiveTable& table) {
    const int rows = table.GetRowCount();
    const int columns = table.GetColumnCount();
    if (rows != columns) {
        throw Exception("The similarity matrix is not square: it has " + Count(rows, "row") +
                        " and " + Count(columns, "column") + ".");
    }
}

}  // namespace orbitrelle
