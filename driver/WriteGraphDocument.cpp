#include "driver/WriteGraphDocument.h"

#include "driver/GraphSteps.h"
#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "similarity/PruneUnconnectedNodes.h"

namespace orbitrelle {

void WriteGraphDocument(TStringList& document, const TZytoPrimitiveTable& source,
                        TZytoPrimitiveTable& users, TZytoPrimitiveTable& items, double threshold,
                        bool showIsolated, TConsole& console) {
    PruneUnconnectedNodes(users, items, source, threshold, showIsolated);
    const TGraphWriters writers = {
        .UsersNodes =
            [&] {
                WriteNodes(document, users, "row_", "#000000", "#ffdddd", "row_image.png", "",
                           console);
            },
        .ItemsNodes =
            [&] {
                WriteNodes(document, items, "column_", "#000000", "#ddddff", "column_image.png", "",
                           console);
            },
        .EdgesAmongUsers =
            [&] {
                WriteEdgesWithin(document, users, threshold, "row_", "#ff0000", "line",
                                 showIsolated, console);
            },
        .EdgesAmongItems =
            [&] {
                WriteEdgesWithin(document, items, threshold, "column_", "#0000ff", "line",
                                 showIsolated, console);
            },
        .EdgesBetween =
            [&] {
                WriteEdgesBetween(document, source, users, items, "row_", "column_", "#bbbbbb",
                                  "line", console);
            },
    };
    WriteGraphSteps(writers, document, console);
}

}  // namespace orbitrelle
