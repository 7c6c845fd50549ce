#pragma once

namespace orbitrelle {

// The first call of each program's main, before anything is opened or printed:
// - descriptors 0, 1 and 2 that were closed are opened on /dev/null, so that no file the program
//   opens takes one of their numbers and receives its console text;
// - a file size limit (SIGXFSZ) and a closed console (SIGPIPE) end in a reported error, not a
//   silent kill;
// - SIGINT, SIGTERM and SIGHUP stop the program as StopOnInterruption says.
// Ends the program with status 2 when a closed descriptor cannot be opened on /dev/null.
void StartProgram();

}  // namespace orbitrelle
