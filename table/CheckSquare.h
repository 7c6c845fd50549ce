#pragma once

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Raises Exception "The similarity matrix is not square: it has R rows and C columns." when the
// table's row and column counts differ (row and column in the singular for a count of 1).
void CheckSquare(const TZytoPrimitiveTable& table);

}  // namespace orbitrelle
