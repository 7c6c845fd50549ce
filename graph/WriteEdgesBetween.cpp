/*
 * Writes the edges that lead from user nodes to item nodes, taking the source data either as a
 * table of cells or as a list of items per user. Both forms work from a map of source rows and
 * columns to node numbers, negative where there is no node; the table form builds its maps by
 * name, the list form is handed them. WriteRowsInOrder then collects the lines of each row, and
 * both forms close with the same three calls: phase end, empty document line, console newline.
 */
#include "graph/WriteEdgesBetween.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "graph/DrawnEdge.h"
#include "graph/WriteRowsInOrder.h"

namespace orbitrelle {

void WriteEdgesBetween(TLineSink& document, const TZytoPrimitiveTable& sourceData,
                       const TZytoPrimitiveTable& users, const TZytoPrimitiveTable& items,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console) {
    const int rowCount = sourceData.GetRowCount();
    const int columnCount = sourceData.GetColumnCount();

    // Each name is looked up once, not once per cell, and before the rows are written side by
    // side: a lookup may build the name index.
    const THashedStringList& sourceColumns = sourceData.GetColumnNames();
    const THashedStringList& itemNames = items.GetRowNames();
    // Entry j is the row index of source column j in the items' table, which doubles as the node
    // number in the edge, or negative when the items have no such row.
    std::vector<int> itemOfColumn;
    itemOfColumn.reserve(static_cast<std::size_t>(columnCount));
    for (int j = 0; j < columnCount; ++j)
        itemOfColumn.push_back(itemNames.IndexOf(sourceColumns[j]));

    const THashedStringList& sourceRows = sourceData.GetRowNames();
    const THashedStringList& userNames = users.GetRowNames();
    std::vector<int> userOfRow;
    userOfRow.reserve(static_cast<std::size_t>(rowCount));
    for (int i = 0; i < rowCount; ++i) userOfRow.push_back(userNames.IndexOf(sourceRows[i]));
    WriteRowsInOrder(document, rowCount, static_cast<std::size_t>(columnCount), console,
                     [&](int i, TStringList& lines) {
                         const int user = userOfRow[static_cast<std::size_t>(i)];
                         // A source row without a user node leaves its line list empty, so it adds
                         // nothing to the document.
                         if (user < 0) return;
                         std::string line;
                         TZytoCell* const* cells = sourceData.RowCells(i);
                         for (std::size_t j = 0; j < itemOfColumn.size(); ++j) {
                             const int item = itemOfColumn[j];
                             // The item test stands first, so cells in columns without an item
                             // node are not looked at.
                             if (item < 0 || !cells[j]->IsAvailable()) continue;
                             line.clear();
                             AppendDrawnEdge(line, userPrefix, user, itemPrefix, item, "",
                                             lineStyle, colour);
                             lines.Add(line);
                         }
                     });
    console.PhaseEnded();
    document.AddLine("");
    console.Write("\n");
}

void WriteEdgesBetween(TLineSink& document, int users,
                       const std::function<std::span<const int>(int)>& itemsOf,
                       const std::vector<int>& userNode, const std::vector<int>& itemNode,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console) {
    std::size_t rated = 0;
    // itemsOf is called here and again while the rows are written side by side, so it must give
    // the same items both times and bear concurrent calls.
    for (int u = 0; u < users; ++u) rated += itemsOf(u).size();
    // The average number of items per user, rounded down, plus one: 10 users with 25 ratings give
    // 25 / 10 + 1 = 3. The max keeps the division defined with no users.
    WriteRowsInOrder(document, users, rated / static_cast<std::size_t>(std::max(users, 1)) + 1,
                     console, [&](int u, TStringList& lines) {
                         const int user = userNode[static_cast<std::size_t>(u)];
                         if (user < 0) return;
                         std::string line;
                         for (const int k : itemsOf(u)) {
                             // The index is unchecked: itemNode must have an entry for every k
                             // that itemsOf yields, and userNode one for every user below users.
                             const int item = itemNode[static_cast<std::size_t>(k)];
                             if (item < 0) continue;
                             line.clear();
                             AppendDrawnEdge(line, userPrefix, user, itemPrefix, item, "",
                                             lineStyle, colour);
                             lines.Add(line);
                         }
                     });
    console.PhaseEnded();
    document.AddLine("");
    console.Write("\n");
}

}  // namespace orbitrelle
