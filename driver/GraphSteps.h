#pragma once

#include <functional>
#include <string>

#include "platform/Console.h"
#include "platform/TStringList.h"

namespace orbitrelle {

// The writers of steps 2 to 6, each appending its block to the document and finishing its
// step on the console.
struct TGraphWriters {
    std::function<void()> UsersNodes;
    std::function<void()> ItemsNodes;
    std::function<void()> EdgesAmongUsers;
    std::function<void()> EdgesAmongItems;
    std::function<void()> EdgesBetween;
};

// Steps 1 (its end) to 6, whatever the graph is made from: step 1's completed lines, the step
// lines of steps 2 to 6 with their writers, and the document's tail.
void WriteGraphSteps(const TGraphWriters& writers, TLineSink& document, TConsole& console);

// Step 7: saves the document to graphPath, then the viewer page in its place to pagePath.
void SaveGraphFiles(TStringList& document, const std::string& graphId, const std::string& graphPath,
                    const std::string& pagePath, TConsole& console);

// The same where saveGraph saves the document to graphPath (one written while it was made is
// given its name there).
void SaveGraphFiles(const std::function<void()>& saveGraph, const std::string& graphId,
                    const std::string& graphPath, const std::string& pagePath, TConsole& console);

// The lines after step 7 of a run that made its graph.
void WriteClosingBlock(TConsole& console);

// The threshold argument as a double in the locale's numbers, or EConvertError naming it.
double ConvertThreshold(const std::string& text);

// The neighbour limit argument as a 32-bit integer, or EConvertError naming it.
int ConvertNeighbourLimit(const std::string& text);

}  // namespace orbitrelle
