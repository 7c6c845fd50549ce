#include "graph/WriteEdgesBetween.h"

#include <string>
#include <vector>

#include "graph/DrawnEdge.h"

namespace orbitrelle {

void WriteEdgesBetween(TStringList& document, const TZytoPrimitiveTable& sourceData,
                       const TZytoPrimitiveTable& users, const TZytoPrimitiveTable& items,
                       std::string_view userPrefix, std::string_view itemPrefix,
                       std::string_view colour, std::string_view lineStyle, TConsole& console) {
    const int rowCount = sourceData.GetRowCount();
    const int columnCount = sourceData.GetColumnCount();

    // Each name is looked up once, not once per cell: the item node of every source column up
    // front, the user node of a row when the row comes.
    const THashedStringList& sourceColumns = sourceData.GetColumnNames();
    const THashedStringList& itemNames = items.GetRowNames();
    std::vector<int> itemOfColumn(columnCount);
    for (int j = 0; j < columnCount; ++j) itemOfColumn[j] = itemNames.IndexOf(sourceColumns[j]);

    const THashedStringList& sourceRows = sourceData.GetRowNames();
    const THashedStringList& userNames = users.GetRowNames();
    std::string line;
    line.reserve(256);
    for (int i = 0; i < rowCount; ++i) {
        const int user = userNames.IndexOf(sourceRows[i]);
        if (user >= 0) {
            TZytoCell* const* cells = sourceData.RowCells(i);
            for (int j = 0; j < columnCount; ++j) {
                const int item = itemOfColumn[j];
                if (item < 0 || !cells[j]->IsAvailable()) continue;
                line.clear();
                AppendDrawnEdge(line, userPrefix, user, itemPrefix, item, "", lineStyle, colour);
                document.Add(line);
            }
        }
        console.Progress(static_cast<double>(100 * i) / rowCount);
    }
    console.FinalProgress();
    document.Add("");
    console.Write("\n");
}

}  // namespace orbitrelle
