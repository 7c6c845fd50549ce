#pragma once

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Raises Exception when the table is not square or column k does not bear row k's name
// (ASCII letter case ignored); the message gives the sizes, or the first mismatching position
// and both names.
void CheckSimilarityTable(const TZytoPrimitiveTable& table);

}  // namespace orbitrelle
