#pragma once

#include <string_view>

#include "platform/Console.h"
#include "platform/TLineSink.h"
#include "table/TSparseRows.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Appends an edge for every pair i < j whose cell (i, j) exceeds threshold, labelled with the
// value to two decimals, then the joining edges that chain the kind's connected components
// together (found by a breadth-first traversal), then one empty line. Prints a progress figure
// per row and the final figure. Raises EInvalidArgument, its context naming the row and column,
// for a cell without a value that it reads, and CheckSquare's error, before writing anything, for
// a table that is not square.
void WriteEdgesWithin(TLineSink& document, const TZytoPrimitiveTable& table, double threshold,
                      std::string_view prefix, std::string_view colour, std::string_view lineStyle,
                      bool showIsolated, TConsole& console);

// The same from the rows of the cells above the threshold alone, symmetric (a table held
// sparsely): the same lines and progress as a table whose other cells are at or below it, a node
// with an empty row being isolated. Time and memory grow with the cells and the rows.
void WriteEdgesWithin(TLineSink& document, const TSparseRows& above, std::string_view prefix,
                      std::string_view colour, std::string_view lineStyle, bool showIsolated,
                      TConsole& console);

}  // namespace orbitrelle
