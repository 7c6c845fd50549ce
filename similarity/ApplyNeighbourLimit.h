#pragma once

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Keeps for every node only its strongest similarities. Applies only when 0 < limit < the
// column count; then, row by row in order: the cells after position limit of the row's sorted
// cell list get the value -1.0 (staying available), and column i becomes a copy of row i.
// Raises EInvalidArgument "The cell's value is unavailable." for a cell without a value, its
// context naming the row and column. REQUIRES: a square table.
void ApplyNeighbourLimit(TZytoPrimitiveTable& table, int limit);

}  // namespace orbitrelle
