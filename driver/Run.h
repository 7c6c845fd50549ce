#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// One whole run of the program on its arguments (without the program name): prints the start
// block and then the usage block (status 1) or the seven steps (status 0) on the console. An
// error that ends the run is printed as "Error: ..." on a line of its own (status 2); one from
// outside the system's own errors and out of memory as "Error: internal error: ...".
int Run(const std::vector<std::string>& arguments, TConsole& console);

// Where the three tables of a dense run come from (files, or a host's matrices): the source
// data, and each kind's similarities, checked and cut to the neighbour limit as
// LoadSimilarityTable does. Each is named in messages by its name.
struct TDenseSources {
    using TTable = std::function<std::unique_ptr<TZytoPrimitiveTable>()>;
    std::string SourceName;
    std::string UsersName;
    std::string ItemsName;
    TTable Source;
    TTable Users;
    TTable Items;
};

// The graph document that Run saves from tables of those sources, loaded one after another,
// steps 1 (its end) to 6 written to console; the loading and writing steps' errors as Run
// raises them.
std::string DenseGraphDocument(const TDenseSources& sources, double threshold, bool showIsolated,
                               const std::string& graphId, TConsole& console);

}  // namespace orbitrelle
