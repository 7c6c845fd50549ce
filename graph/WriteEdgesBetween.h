#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/TLineSink.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Appends an edge from user to item for every available cell of the source data whose row name
// is a row of the users' table and whose column name is a row of the items' table, in source
// order, then one empty line. Prints a progress figure per source row and the final figure.
void WriteEdgesBetween(TLineSink& document, const TZytoPrimitiveTable& sourceData,
                       const TZytoPrimitiveTable& users, const TZytoPrimitiveTable& items,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console);

// The same from the source data as rows of what each user rated: user u (0 .. users - 1) has
// the items itemsOf(u), ascending; userNode[u] and itemNode[k] are the nodes of user u and item
// k, -1 for none. The edges come user by user, items ascending, with a progress figure per user.
// Time grows with the users and the items rated, on every processor.
void WriteEdgesBetween(TLineSink& document, int users,
                       const std::function<std::span<const int>(int)>& itemsOf,
                       const std::vector<int>& userNode, const std::vector<int>& itemNode,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console);

}  // namespace orbitrelle
