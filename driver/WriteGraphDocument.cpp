#include "driver/WriteGraphDocument.h"

#include "graph/DocumentFrame.h"
#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "similarity/PruneUnconnectedNodes.h"

namespace orbitrelle {

void WriteGraphDocument(TStringList& document, const TZytoPrimitiveTable& source,
                        TZytoPrimitiveTable& users, TZytoPrimitiveTable& items, double threshold,
                        bool showIsolated, TConsole& console) {
    PruneUnconnectedNodes(users, items, source, threshold, showIsolated);
    console.Write("    ..... completed.\n");
    console.Write("\n");

    console.Write("(2/7) Adding users' nodes:  0.00%");
    WriteNodes(document, users, "row_", "#000000", "#ffdddd", "row_image.png", "", console);
    console.Write("(3/7) Adding items' nodes:  0.00%");
    WriteNodes(document, items, "column_", "#000000", "#ddddff", "column_image.png", "", console);
    console.Write("(4/7) Adding edges among users:  0.00%");
    WriteEdgesWithin(document, users, threshold, "row_", "#ff0000", "line", showIsolated, console);
    console.Write("(5/7) Adding edges among items:  0.00%");
    WriteEdgesWithin(document, items, threshold, "column_", "#0000ff", "line", showIsolated,
                     console);
    console.Write("(6/7) Adding edges between users and items:  0.00%");
    WriteEdgesBetween(document, source, users, items, "row_", "column_", "#bbbbbb", "line",
                      console);
    WriteDocumentTail(document);
}

}  // namespace orbitrelle
