/*
 * Builds the error texts for text matrix lines and refuses duplicate names.
 */
#include "table/TextMatrixLines.h"

namespace orbitrelle {

// Columns count from 0 and the row name is field 1, so with two columns a value at column 2 is
// reported in field 4.
std::string BeyondLastColumnMessage(int column, int columns) {
    std::string message = "The line has a value in field " + std::to_string(column + 2);
    if (columns == 0) return message + ", but the header names no columns.";
    return message + ", but the header names only " + std::to_string(columns) +
           (columns == 1 ? " column." : " columns.");
}

void RefuseExistingName(const THashedStringList& names, std::string_view kind,
                        std::string_view name) {
    if (names.IndexOf(name) < 0) return;
    std::string message = "The ";
    message.append(kind).append(" named \"").append(name).append("\" was already existing.");
    throw Exception(message);
}

}  // namespace orbitrelle
