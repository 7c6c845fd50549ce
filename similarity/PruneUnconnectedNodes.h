#pragma once

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Removes from both similarity tables (rows and columns, by name) the users and items that have
// no similarity above threshold to another of their kind. With showIsolated such a user stays
// when the source data holds a value for it and an item that has such a similarity (and the
// same for items with the roles exchanged); a name the source data lacks has no values there.
// All decisions are made before anything is deleted. The source data is only read. An empty
// similarity cell met on the way raises the cell's error (ReadCellValue), the users' before the
// items'.
void PruneUnconnectedNodes(TZytoPrimitiveTable& users, TZytoPrimitiveTable& items,
                           const TZytoPrimitiveTable& sourceData, double threshold,
                           bool showIsolated);

}  // namespace orbitrelle
