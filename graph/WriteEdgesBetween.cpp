#include "graph/WriteEdgesBetween.h"

#include <string>
#include <vector>

#include "graph/DrawnEdge.h"
#include "graph/WriteRowsInOrder.h"

namespace orbitrelle {

void WriteEdgesBetween(TStringList& document, const TZytoPrimitiveTable& sourceData,
                       const TZytoPrimitiveTable& users, const TZytoPrimitiveTable& items,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console) {
    const int rowCount = sourceData.GetRowCount();
    const int columnCount = sourceData.GetColumnCount();

    // Each name is looked up once, not once per cell, and before the rows are written side by
    // side: a lookup may build the name index.
    const THashedStringList& sourceColumns = sourceData.GetColumnNames();
    const THashedStringList& itemNames = items.GetRowNames();
    std::vector<int> itemOfColumn(columnCount);
    for (int j = 0; j < columnCount; ++j) itemOfColumn[j] = itemNames.IndexOf(sourceColumns[j]);

    const THashedStringList& sourceRows = sourceData.GetRowNames();
    const THashedStringList& userNames = users.GetRowNames();
    std::vector<int> userOfRow(rowCount);
    for (int i = 0; i < rowCount; ++i) userOfRow[i] = userNames.IndexOf(sourceRows[i]);
    WriteRowsInOrder(document, rowCount, static_cast<std::size_t>(columnCount), console,
                     [&](int i, TStringList& lines) {
                         const int user = userOfRow[i];
                         if (user < 0) return;
                         std::string line;
                         TZytoCell* const* cells = sourceData.RowCells(i);
                         for (int j = 0; j < columnCount; ++j) {
                             const int item = itemOfColumn[j];
                             if (item < 0 || !cells[j]->IsAvailable()) continue;
                             line.clear();
                             AppendDrawnEdge(line, userPrefix, user, itemPrefix, item, "",
                                             lineStyle, colour);
                             lines.Add(line);
                         }
                     });
    console.FinalProgress();
    document.Add("");
    console.Write("\n");
}

}  // namespace orbitrelle
