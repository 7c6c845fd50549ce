/*
 * Carries a run from the end of step 1 to its closing lines, whatever the graph is made from.
 * WriteGraphSteps calls the five writers in order and then ends the document, so the document's
 * head must already be in place. SaveGraphFiles stores the graph and the viewer page after that,
 * and WriteClosingBlock comes last. The two Convert functions turn argument text into numbers or
 * raise EConvertError.
 */
#include "driver/GraphSteps.h"

#include "driver/WriteViewerPage.h"
#include "graph/DocumentFrame.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "program/ProgramRun.h"

namespace orbitrelle {

void WriteGraphSteps(const TGraphWriters& writers, TLineSink& document, TConsole& console) {
    console.Write("    ..... completed.\n");
    console.Write("\n");

    console.PhaseStarted("(2/7)", "Adding users' nodes");
    writers.UsersNodes();
    console.PhaseStarted("(3/7)", "Adding items' nodes");
    writers.ItemsNodes();
    console.PhaseStarted("(4/7)", "Adding edges among users");
    writers.EdgesAmongUsers();
    console.PhaseStarted("(5/7)", "Adding edges among items");
    writers.EdgesAmongItems();
    console.PhaseStarted("(6/7)", "Adding edges between users and items");
    writers.EdgesBetween();
    WriteDocumentTail(document);
}

// The page is given the graph's bare file name, m.xml for data/m.xml, so both paths should lie in
// one directory.
void SaveGraphFiles(const std::function<void()>& saveGraph, const std::string& graphId,
                    const std::string& graphPath, const std::string& pagePath, TConsole& console) {
    console.Write("(7/7) Saving the following files.\n");
    WriteNameLine(console, graphPath);
    WriteNameLine(console, pagePath);
    saveGraph();
    TStringList page;
    WriteViewerPage(page, graphId, ExtractFileName(graphPath));
    page.SaveToFile(pagePath);
}

void SaveGraphFiles(TStringList& document, const std::string& graphId, const std::string& graphPath,
                    const std::string& pagePath, TConsole& console) {
    SaveGraphFiles(
        [&] {
            // Clearing follows the save, so the lines are dropped before the page is made.
            document.SaveToFile(graphPath);
            document.Clear();
        },
        graphId, graphPath, pagePath, console);
}

void WriteClosingBlock(TConsole& console) {
    console.Write("    ..... completed.\n");
    console.Write("\n");
    console.Write("Orbitrelle successfully completed making a graph.\n");
    console.Write("\n");
    console.Write(kRule);
}

double ConvertThreshold(const std::string& text) {
    double value = 0.0;
    // The separator is the locale's: where it is a comma, one half is written 0,5.
    if (!TryStrToFloat(text, DecimalSeparator(), value))
        throw EConvertError("threshold " + Quoted(text) + " is not a valid number");
    return value;
}

int ConvertNeighbourLimit(const std::string& text) {
    int value = 0;
    // Negative limits pass this check, as does 0, which means no limit.
    if (!TryStrToInt(text, value))
        throw EConvertError("neighborssize " + Quoted(text) +
                            " is not a whole number from -2147483648 to 2147483647");
    return value;
}

}  // namespace orbitrelle
