#pragma once

// Runs the built program in a folder of its own and collects everything it leaves behind.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"

namespace orbitrelle::e2e {

namespace fs = std::filesystem;

inline const fs::path kFixtures = ORBITRELLE_FIXTURES;

using testing_support::TTempDir;

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The expected files of a fixture folder; everything else in it is input.
inline bool IsExpectation(const fs::path& name) {
    return name == "stderr.txt" || name == "expected.xml" || name == "expected.html";
}

// Copies the input files of a fixture folder (subfolders included) into the folder.
inline void CopyInputs(const fs::path& fixture, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fixture)) {
        if (IsExpectation(entry.path().filename())) continue;
        fs::copy(entry.path(), folder / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

using testing_support::Snapshot;
using testing_support::TSnapshot;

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

// The program (orbitrelle unless named) started in folder with the arguments and an environment
// that holds only LC_ALL (and what the limits add), with limits and without waiting, so a test can
// watch its stderr and kill it. One still running when the object goes is killed and reaped.
class TStartedProgram {
  public:
    TStartedProgram(const fs::path& folder, const std::vector<std::string>& arguments,
                    const TLimits& limits = {}, const std::string& locale = "C",
                    const std::string& program = ORBITRELLE_BINARY)
        : FOutPath((FCapture.Path() / "stdout").string()),
          FErrPath((FCapture.Path() / "stderr").string()) {
        // Everything the child needs is made before fork: after it, it may only call the
        // system directly.
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers;
        for (std::string& argument : argv) argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);
        std::vector<std::string> settings = limits.Environment;
        settings.push_back("LC_ALL=" + locale);
        std::vector<char*> environment;
        for (std::string& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        const std::string directory = folder.string();
        WriteBytes(FErrPath, "");  // so Stderr() finds the file before the child opens it

        FPid = fork();
        if (FPid < 0) throw std::runtime_error("fork failed");
        if (FPid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(FOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(FErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 ||
                dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
                chdir(directory.c_str()) != 0)
                _exit(127);
            if ((limits.Stdout >= 0 && dup2(limits.Stdout, STDOUT_FILENO) < 0) ||
                (limits.Stderr >= 0 && dup2(limits.Stderr, STDERR_FILENO) < 0))
                _exit(127);
            for (const int fd : limits.Closed) close(fd);
            const rlimit addressSpace{limits.AddressSpace, limits.AddressSpace};
            const rlimit fileSize{limits.FileSize, limits.FileSize};
            if ((limits.AddressSpace != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) ||
                (limits.FileSize != 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0))
                _exit(127);
            execve(argvPointers[0], argvPointers.data(), environment.data());
            _exit(127);
        }
    }
    ~TStartedProgram() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    // What the program has written to stderr so far.
    std::string Stderr() const { return ReadBytes(FErrPath); }

    void Kill() const { kill(FPid, SIGKILL); }
    void Signal(int signal) const { kill(FPid, signal); }

    // Waits for the program to end; call once.
    TRunResult Wait() {
        int status = 0;
        if (waitpid(FPid, &status, 0) != FPid) throw std::runtime_error("waitpid failed");
        return Ended(status);
    }

    // Waits for the program to end, but no longer than limit: nothing when it still runs.
    std::optional<TRunResult> WaitAtMost(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            const pid_t ended = waitpid(FPid, &status, WNOHANG);
            if (ended == FPid) return Ended(status);
            if (ended < 0) throw std::runtime_error("waitpid failed");
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

  private:
    TRunResult Ended(int status) {
        FPid = -1;
        TRunResult result;
        if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.ExitStatus = 128 + WTERMSIG(status);
        result.Stdout = ReadBytes(FOutPath);
        result.Stderr = ReadBytes(FErrPath);
        return result;
    }

    TTempDir FCapture;
    std::string FOutPath;
    std::string FErrPath;
    pid_t FPid = -1;
};

// Runs the program in folder with limits and waits for it to end.
inline TRunResult RunProgramWithLimits(const fs::path& folder,
                                       const std::vector<std::string>& arguments,
                                       const TLimits& limits, const std::string& locale = "C") {
    return TStartedProgram(folder, arguments, limits, locale).Wait();
}

inline TRunResult RunProgram(const fs::path& folder, const std::vector<std::string>& arguments,
                             const std::string& locale = "C") {
    return RunProgramWithLimits(folder, arguments, {}, locale);
}

}  // namespace orbitrelle::e2e
