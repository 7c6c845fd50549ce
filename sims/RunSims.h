#pragma once

#include <string>
#include <vector>

#include "platform/Console.h"

namespace orbitrelle {

// One whole run of orbitrelle-sims on its arguments (without the program name): prints the
// start block and then the usage block (status 1) or the four steps (status 0) on the console:
// load the source data, compute and write the users' and the items' similarity files, save
// both. An error that ends the run is reported as the main program reports it (status 2), and
// then neither file is changed. --help and --version print the usage and the version on output
// instead, and nothing on the console (status 0).
int RunSims(const std::vector<std::string>& arguments, TConsole& console, TConsole& output);

}  // namespace orbitrelle
