#pragma once

#include <string>
#include <vector>

#include "platform/Console.h"

namespace orbitrelle {

// One whole run of the program on its arguments (without the program name): prints the start
// block and then the usage block (status 1) or the seven steps (status 0) on the console. An
// error that ends the run is printed as "Error: ..." on a line of its own (status 2); one from
// outside the system's own errors and out of memory as "Error: internal error: ...".
int Run(const std::vector<std::string>& arguments, TConsole& console);

}  // namespace orbitrelle
