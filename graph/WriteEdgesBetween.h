#pragma once

#include <string_view>

#include "platform/Console.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Appends an edge from user to item for every available cell of the source data whose row name
// is a row of the users' table and whose column name is a row of the items' table, in source
// order, then one empty line. Prints a progress figure per source row and the final figure.
void WriteEdgesBetween(TStringList& document, const TZytoPrimitiveTable& sourceData,
                       const TZytoPrimitiveTable& users, const TZytoPrimitiveTable& items,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console);

}  // namespace orbitrelle
