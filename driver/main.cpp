/*
 * Starts the program, then runs it on its arguments and returns the run's status.
 */
#include <string>
#include <vector>

#include "driver/Run.h"
#include "platform/Console.h"
#include "program/ProgramStart.h"

int main(int argc, char** argv) {
    orbitrelle::StartProgram();
    orbitrelle::TConsole console;
    return orbitrelle::Run(std::vector<std::string>(argv + 1, argv + argc), console);
}
