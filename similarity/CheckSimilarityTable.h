#pragma once

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Raises CheckSquare's error for a table that is not square, and Exception when column k does
// not bear row k's name (ASCII letter case ignored), giving the first mismatching position and
// both names.
void CheckSimilarityTable(const TZytoPrimitiveTable& table);

}  // namespace orbitrelle
