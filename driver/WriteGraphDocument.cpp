/*
 * Writes the graph of a run on full tables by pruning the similarity tables and then giving
 * WriteGraphSteps one writer for each group of nodes and edges. The writers share the tables and
 * the document by reference, and nothing is copied on the way.
 */
#include "driver/WriteGraphDocument.h"

#include "driver/DocumentLooks.h"
#include "driver/GraphSteps.h"
#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "similarity/PruneUnconnectedNodes.h"

namespace orbitrelle {

void WriteGraphDocument(TStringList& document, const TZytoPrimitiveTable& source,
                        TZytoPrimitiveTable& users, TZytoPrimitiveTable& items, double threshold,
                        bool showIsolated, TConsole& console) {
    // Has to come first: the node and edge writers below read these same tables, so nodes and
    // edges agree on who was pruned.
    PruneUnconnectedNodes(users, items, source, threshold, showIsolated);
    const TGraphWriters writers = {
        .UsersNodes =
            [&] {
                WriteNodes(document, users, kUserNodes.Prefix, kUserNodes.LineColour,
                           kUserNodes.FillColour, kUserNodes.Image, kNoDataReference, console);
            },
        .ItemsNodes =
            [&] {
                WriteNodes(document, items, kItemNodes.Prefix, kItemNodes.LineColour,
                           kItemNodes.FillColour, kItemNodes.Image, kNoDataReference, console);
            },
        .EdgesAmongUsers =
            [&] {
                // The threshold is passed again because the edges are picked from the tables'
                // cells here, whereas the list run applies it while loading.
                WriteEdgesWithin(document, users, threshold, kUserNodes.Prefix, kUserEdgeColour,
                                 kEdgeLineStyle, showIsolated, console);
            },
        .EdgesAmongItems =
            [&] {
                WriteEdgesWithin(document, items, threshold, kItemNodes.Prefix, kItemEdgeColour,
                                 kEdgeLineStyle, showIsolated, console);
            },
        .EdgesBetween =
            [&] {
                WriteEdgesBetween(document, source, users, items, kUserNodes.Prefix,
                                  kItemNodes.Prefix, kBetweenEdgeColour, kEdgeLineStyle, console);
            },
    };
    WriteGraphSteps(writers, document, console);
}

}  // namespace orbitrelle
