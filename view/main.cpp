/*
 * Hands the command-line arguments and two consoles to RunView, whose result becomes the exit
 * status.
 */
#include <string>
#include <vector>

#include "platform/Console.h"
#include "program/ProgramStart.h"
#include "view/RunView.h"

int main(int argc, char** argv) {
    orbitrelle::StartProgram();
    orbitrelle::TConsole console;
    orbitrelle::TConsole output(orbitrelle::TConsole::TStream::Output);
    // Starting at argv + 1 leaves out the program name, so argc 2 gives one string.
    return orbitrelle::RunView(std::vector<std::string>(argv + 1, argv + argc), console, output);
}
