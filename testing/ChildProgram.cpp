/*
 * Starts a program with fork and execve, sends its output to files in a temporary folder and turns
 * its end into a result. The constructor prepares everything and returns without waiting; Wait or
 * WaitAtMost then reaps the child, and both finish in Ended, which reads the files. FPid ties
 * these together: it is positive while a child remains to be reaped and -1 afterwards, which tells
 * the destructor whether to kill.
 */
#include "testing/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "testing/FolderFiles.h"

namespace orbitrelle::testing_support {

TChildProgram::TChildProgram(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& arguments, const TLimits& limits,
                             const std::string& locale)
    : FOutPath((FCapture.Path() / "stdout").string()),
      FErrPath((FCapture.Path() / "stderr").string()) {
    // Everything the child needs is made before fork: after it, it may only call the system
    // directly.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of argv, so they are taken only once that vector has
    // stopped growing. The environment below follows the same order.
    std::vector<char*> argvPointers;
    for (std::string& argument : argv) argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    std::vector<std::string> settings = limits.Environment;
    settings.push_back("LC_ALL=" + locale);
    // A program built with the sanitizers reports as the tests were asked to (suppressions
    // included), unless the limits say otherwise.
    for (const std::string name :
         {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* value = getenv(name.c_str());
        const auto named = [&](const std::string& setting) {
            return setting.starts_with(name + "=");
        };
        // A setting given in the limits wins: the value of this process is added only if no entry
        // begins with that name and "=".
        if (value != nullptr && std::none_of(settings.begin(), settings.end(), named))
            settings.push_back(name + "=" + value);
    }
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
        // Done after the capture files are in place, so these descriptors replace them; the files
        // still exist and read as empty.
        if ((limits.Stdout >= 0 && dup2(limits.Stdout, STDOUT_FILENO) < 0) ||
            (limits.Stderr >= 0 && dup2(limits.Stderr, STDERR_FILENO) < 0))
            _exit(127);
        // Closing comes after every dup2, which would otherwise open the descriptor again.
        for (const int fd : limits.Closed) close(fd);
        const rlimit addressSpace{limits.AddressSpace, limits.AddressSpace};
        const rlimit fileSize{limits.FileSize, limits.FileSize};
        if ((limits.AddressSpace != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) ||
            (limits.FileSize != 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0))
            _exit(127);
        execve(argvPointers[0], argvPointers.data(), environment.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
}

TChildProgram::~TChildProgram() {
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

std::string TChildProgram::Stderr() const { return ReadBytes(FErrPath); }

void TChildProgram::Kill() const { kill(FPid, SIGKILL); }

void TChildProgram::Signal(int signal) const { kill(FPid, signal); }

TRunResult TChildProgram::Wait() {
    int status = 0;
    if (waitpid(FPid, &status, 0) != FPid) throw std::runtime_error("waitpid failed");
    return Ended(status);
}

std::optional<TRunResult> TChildProgram::WaitAtMost(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // waitpid gives 0 while the child runs. It is asked before the clock is read, so even a
        // limit of 0 notices a program that has already ended.
        const pid_t ended = waitpid(FPid, &status, WNOHANG);
        if (ended == FPid) return Ended(status);
        if (ended < 0) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TRunResult TChildProgram::Ended(int status) {
    // The child is reaped and the system may reuse its id, so the destructor must no longer signal
    // it.
    FPid = -1;
    TRunResult result;
    if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
    // A program killed by SIGKILL, signal 9, gives 137, as a shell would report it.
    if (WIFSIGNALED(status)) result.ExitStatus = 128 + WTERMSIG(status);
    result.Stdout = ReadBytes(FOutPath);
    result.Stderr = ReadBytes(FErrPath);
    return result;
}

}  // namespace orbitrelle::testing_support
