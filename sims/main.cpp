#include <csignal>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Interruption.h"
#include "sims/RunSims.h"

int main(int argc, char** argv) {
    // A file size limit or a closed console must end in a reported error, not a silent kill.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    orbitrelle::StopOnInterruption();
    orbitrelle::TConsole console;
    return orbitrelle::RunSims(std::vector<std::string>(argv + 1, argv + argc), console);
}
