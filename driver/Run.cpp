/*
 * Runs the program on dense tables: it checks the arguments, loads the source data and both
 * similarity tables, and writes the graph document with its viewer page. Run prints the banner,
 * hands list runs to RunLists and leaves the rest to RunSteps, which takes files through
 * LoadInputFiles. DenseGraphDocument enters further in, with a caller's own table sources, and
 * returns the document as text. Both paths meet in LoadInputTables and WriteGraphDocument, and
 * both write the document's head before any table is loaded.
 */
#include "driver/Run.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "driver/GraphSteps.h"
#include "driver/RunLists.h"
#include "driver/WriteGraphDocument.h"
#include "graph/DocumentFrame.h"
#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "platform/Paths.h"
#include "platform/TStringList.h"
#include "program/ProgramRun.h"
#include "similarity/LoadSimilarityTable.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TZytoToolkit.h"

namespace orbitrelle {

namespace {

constexpr std::string_view kUsage =
    "orbitrelle.exe sourcedata userssims itemssims threshold neighborssize showisolatednodes\n"
    "  sourcedata: input file name of source data matrix\n"
    "  userssims: input file name of users' similarities\n"
    "  itemssims: input file name of items' similarities\n"
    "  threshold: similarity threshold\n"
    "  neighborssize: maximum # of edges per node, 0 denotes no limitation\n"
    "  isolatednodes: if \"show\", isolated nodes are shown\n"
    "\n"
    "Orbitrelle unsuccessfully imcompleted the task.\n"
    "\n";

// RunSteps indexes arguments 0 to 5 without a check of its own and relies on Run having compared
// the count with this.
constexpr std::size_t kArgumentCount = 6;

// 1 << 20 is 1048576 bytes, compared with the sizes of the three inputs added together.
constexpr std::uintmax_t kSideBySideFromBytes = std::uintmax_t{1} << 20;

// The table learns its file name only after it is parsed, which lets later errors in its cells
// name the file. A failure while parsing is raised inside the InStep call of LoadInputTables,
// which is given the same name.
std::unique_ptr<TZytoPrimitiveTable> LoadSourceData(const std::string& fileName) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    auto table = std::make_unique<TZytoPrimitiveTable>(lines);
    table->SetFileName(fileName);
    return table;
}

// Each pointer is null until its load has run. The loads may run at the same time without a lock
// because each one sets a different member.
struct TInputTables {
    std::unique_ptr<TZytoPrimitiveTable> Source;
    std::unique_ptr<TZytoPrimitiveTable> Users;
    std::unique_ptr<TZytoPrimitiveTable> Items;
};

// The three tables of step 1, side by side unless oneByOne: none of the loads reads what another
// makes. A failure is raised as loading them one after another would meet it: the source data's
// before the users' before the items'.
TInputTables LoadInputTables(const TDenseSources& sources, bool oneByOne) {
    TInputTables tables;
    const auto similarities = [](const std::string& name, const TDenseSources::TTable& load) {
        return InStep(name, "Not enough memory to load the similarity file " + Quoted(name) + ".",
                      load);
    };
    const std::function<void()> loads[] = {
        [&] {
            tables.Source =
                InStep(sources.SourceName,
                       "out of memory while loading " + Quoted(sources.SourceName), sources.Source);
        },
        [&] { tables.Users = similarities(sources.UsersName, sources.Users); },
        [&] { tables.Items = similarities(sources.ItemsName, sources.Items); },
    };
    // The second argument is 3, the number of loads, to keep them one after another, and 1 to let
    // each run on its own. The loads refer to tables and sources on this stack, so they must all
    // be done before the return.
    CallSideBySide(loads, oneByOne ? std::size(loads) : 1);
    return tables;
}

// The three files' tables.
TInputTables LoadInputFiles(const std::string& sourceData, const std::string& usersSims,
                            const std::string& itemsSims, int neighbourLimit) {
    // The returned function refers to the caller's string instead of copying it. That holds here
    // because usersSims and itemsSims outlive the call of LoadInputTables below.
    const auto similarities = [neighbourLimit](const std::string& file) {
        return [&file, neighbourLimit] { return LoadSimilarityTable(file, neighbourLimit); };
    };
    const TDenseSources sources{.SourceName = sourceData,
                                .UsersName = usersSims,
                                .ItemsName = itemsSims,
                                .Source = [&] { return LoadSourceData(sourceData); },
                                .Users = similarities(usersSims),
                                .Items = similarities(itemsSims)};
    // Small inputs load faster one after another than threads start.
    std::uintmax_t bytes = 0;
    for (const std::string* file : {&sourceData, &usersSims, &itemsSims}) {
        std::error_code error;
        // The error_code form does not throw for a file that is missing or has no size. Such a
        // file adds nothing to the sum, and its own load is left to report the trouble.
        const std::uintmax_t size = std::filesystem::file_size(*file, error);
        if (!error) bytes += size;
    }
    // Three files of 300000 bytes make 900000 and load one by one; three of 400000 make 1200000
    // and load side by side.
    return LoadInputTables(sources, bytes < kSideBySideFromBytes);
}

// Steps 2 to 7 on the loaded tables, whose cells' errors name their files.
void WriteGraph(TInputTables& tables, double threshold, bool showIsolated,
                const std::string& graphId, const std::string& graphPath,
                const std::string& pagePath, TStringList& document, TConsole& console) {
    WriteGraphDocument(document, *tables.Source, *tables.Users, *tables.Items, threshold,
                       showIsolated, console);
    SaveGraphFiles(document, graphId, graphPath, pagePath, console);
}

// The cheap checks come first: a bad number or an output that would replace an input ends the run
// before any table is loaded.
void RunSteps(const std::vector<std::string>& arguments, TConsole& console) {
    const std::string& sourceData = arguments[0];
    const std::string& usersSims = arguments[1];
    const std::string& itemsSims = arguments[2];
    const double threshold = ConvertThreshold(arguments[3]);
    const int neighbourLimit = ConvertNeighbourLimit(arguments[4]);
    // Only the exact text "show" keeps isolated nodes; any other sixth argument, "Show" included,
    // hides them.
    const bool showIsolated = arguments[5] == "show";

    // For data/m.csv the id is m and the outputs are data/m.xml and data/m.html. A source that is
    // itself named data/m.xml equals graphPath and is refused below.
    const std::string graphId = RemoveFileExt(ExtractFileName(sourceData));
    const std::string graphPath = ChangeFileExt(sourceData, ".xml");
    const std::string pagePath = ChangeFileExt(sourceData, ".html");
    RefuseOverwritingInputs({graphPath, pagePath}, {sourceData, usersSims, itemsSims});

    TStringList document;
    WriteDocumentHead(document, graphId);

    console.Write("(1/7) Loading the following files.\n");
    WriteNameLine(console, sourceData);
    WriteNameLine(console, usersSims);
    WriteNameLine(console, itemsSims);
    TInputTables tables = LoadInputFiles(sourceData, usersSims, itemsSims, neighbourLimit);
    // The name is empty because this step reads three tables and no single file can stand for a
    // failure. Saving both files belongs to the step too.
    InStep("", "out of memory while writing the graph", [&] {
        WriteGraph(tables, threshold, showIsolated, graphId, graphPath, pagePath, document,
                   console);
    });
    WriteClosingBlock(console);
}

}  // namespace

std::string DenseGraphDocument(const TDenseSources& sources, double threshold, bool showIsolated,
                               const std::string& graphId, TConsole& console) {
    TStringList document;
    WriteDocumentHead(document, graphId);
    // Passing true keeps the caller's three functions from being called side by side, so they need
    // not be ready for several threads.
    TInputTables tables = LoadInputTables(sources, true);
    return InStep("", "out of memory while writing the graph", [&] {
        WriteGraphDocument(document, *tables.Source, *tables.Users, *tables.Items, threshold,
                           showIsolated, console);
        return document.Text();
    });
}

int Run(const std::vector<std::string>& arguments, TConsole& console) {
    return RunReportingErrors(console, [&] {
        WriteStartBlock(console, GetToolkit().GetBanner("Orbitrelle"));
        // The option counts only as the first argument. It is cut off before RunLists, which
        // therefore finds the ratings file as its first positional argument.
        if (!arguments.empty() && arguments[0] == kListsOption)
            return RunLists({arguments.begin() + 1, arguments.end()}, console);
        if (arguments.size() != kArgumentCount) {
            console.Write(kUsage);
            console.Write(kRule);
            return 1;
        }
        RunSteps(arguments, console);
        return 0;
    });
}

}  // namespace orbitrelle
