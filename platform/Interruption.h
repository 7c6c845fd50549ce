#pragma once

#include <signal.h>

#include <string>

namespace orbitrelle {

// From the call on, SIGINT, SIGTERM and SIGHUP end the program at once: every name held by a
// TRemovedOnInterruption is removed, a line left half-written on stderr is ended, "Error:
// interrupted" follows on a line of its own (as far as stderr takes it without waiting: a
// console nobody reads never holds up the exit), and the program exits with 128 + the signal
// number. A signal that was ignored when the program started stays ignored. Call once, early
// in main.
void StopOnInterruption();

// Records whether what has been written to stderr so far ends with a complete line.
// Async-signal-safe; TConsole calls it on every write.
void NoteStderrLineEnded(bool ended) noexcept;

// While an object lives, SIGINT, SIGTERM and SIGHUP wait: the program stops once the last one
// goes. For a few system calls that must not be split, such as the renames that give a pair of
// files their names. Cheap: two system calls.
class TUninterrupted {
  public:
    TUninterrupted();
    ~TUninterrupted();
    TUninterrupted(const TUninterrupted&) = delete;
    TUninterrupted& operator=(const TUninterrupted&) = delete;

  private:
    sigset_t FSaved;  // the thread's signal mask before
};

// Holds a file name that an interruption removes, until it is released or the object goes (the
// file itself is left alone then). For temporary files that must not outlive the program.
class TRemovedOnInterruption {
  public:
    TRemovedOnInterruption() = default;
    ~TRemovedOnInterruption() { Release(); }
    TRemovedOnInterruption(const TRemovedOnInterruption&) = delete;
    TRemovedOnInterruption& operator=(const TRemovedOnInterruption&) = delete;

    // Holds path in place of any name held before. False, holding nothing, when the path is
    // longer than PATH_MAX or too many names are held at once in the program.
    bool Hold(const std::string& path) noexcept;
    void Release() noexcept;

  private:
    int FSlot = -1;
};

}  // namespace orbitrelle
