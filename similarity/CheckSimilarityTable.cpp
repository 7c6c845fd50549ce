/*
 * Compares a table's row and column names position by position, once its shape is known to be
 * square, and throws at the first pair that differs.
 */
#include "similarity/CheckSimilarityTable.h"

#include <string>

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "table/CheckSquare.h"

namespace orbitrelle {

void CheckSimilarityTable(const TZytoPrimitiveTable& table) {
    // Has to come first: the loop is bounded by the row count alone, so with 3 rows and 2 columns
    // columnNames[2] would lie past the end.
    CheckSquare(table);
    const int rows = table.GetRowCount();
    const THashedStringList& rowNames = table.GetRowNames();
    const THashedStringList& columnNames = table.GetColumnNames();
    for (int k = 0; k < rows; ++k) {
        if (SameTextAscii(rowNames[k], columnNames[k])) continue;
        // Positions are 1-based here: that is how a user counts rows and columns in the file.
        const std::string position = std::to_string(k + 1);
        throw Exception("The similarity matrix's column " + position + " is named \"" +
                        std::string(columnNames[k]) + "\", but its row " + position +
                        " is named \"" + std::string(rowNames[k]) +
                        "\"; the columns must bear the row names in the same order.");
    }
}

}  // namespace orbitrelle
