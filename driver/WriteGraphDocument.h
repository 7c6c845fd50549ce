#pragma once

#include <string_view>

#include "platform/Console.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Steps 1 (its end) to 6 of a run on the loaded tables: prunes the users and items without a
// similarity edge (PruneUnconnectedNodes), then appends to document the nodes, the edges among
// users, among items and between them, and the document's tail, printing each step and its
// progress on the console. document holds the head already. The similarity tables come out
// pruned; the source data is only read. Raises what the steps raise (an empty similarity cell
// names its table's file, row and column). Cost grows with the cells of the three tables.
void WriteGraphDocument(TStringList& document, const TZytoPrimitiveTable& source,
                        TZytoPrimitiveTable& users, TZytoPrimitiveTable& items, double threshold,
                        bool showIsolated, TConsole& console);

}  // namespace orbitrelle
