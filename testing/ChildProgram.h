#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/TTempDir.h"

namespace orbitrelle::testing_support {

// A built program run as a child process, as a user runs it, with everything it writes on
// stdout and stderr collected.

struct TRunResult {
    int ExitStatus = -1;  // 128 + the signal when the program was killed
    std::string Stdout;
    std::string Stderr;
};

// Limits the child sets on itself before it becomes the program; 0 leaves a limit as it is.
struct TLimits {
    rlim_t AddressSpace = 0;  // bytes, as "ulimit -v" sets them
    rlim_t FileSize = 0;      // bytes, as "ulimit -f" sets them
    // Settings added to the environment, such as LD_PRELOAD for a library that injects faults.
    std::vector<std::string> Environment = {};
    // Standard descriptors (0, 1, 2) that the program starts with closed.
    std::vector<int> Closed = {};
    // Descriptors that the program's stdout and stderr go to in place of the captured files
    // (pipes).
    int Stdout = -1;
    int Stderr = -1;
};

// The program started in folder with the arguments, stdin from /dev/null and an environment that
// holds only LC_ALL, what the limits add and the sanitizers' options of this process, without
// waiting, so that a test can watch its stderr and signal it. One still running when the object
// goes is killed and reaped. Raises std::runtime_error when the child cannot be started or
// waited for.
class TChildProgram {
  public:
    TChildProgram(const std::string& program, const std::filesystem::path& folder,
                  const std::vector<std::string>& arguments, const TLimits& limits = {},
                  const std::string& locale = "C");
    ~TChildProgram();
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;

    // What the program has written to stderr so far.
    std::string Stderr() const;

    void Kill() const;
    void Signal(int signal) const;

    // Waits for the program to end; call once.
    TRunResult Wait();

    // Waits for the program to end, but no longer than limit: nothing when it still runs.
    std::optional<TRunResult> WaitAtMost(std::chrono::milliseconds limit);

  private:
    TRunResult Ended(int status);

    TTempDir FCapture;
    std::string FOutPath;
    std::string FErrPath;
    pid_t FPid = -1;
};

}  // namespace orbitrelle::testing_support
