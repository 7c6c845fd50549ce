#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"

namespace orbitrelle::python {

// Raised inside the work when Python asked it to stop; never leaves Run.
struct TStopped {};

// Runs work on a thread of its own while the calling thread, which holds Python's global lock,
// waits without it. Every few hundredths of a second the caller takes the lock back to let
// Python handle its signals and to show progress. When a handler raises (Ctrl-C: a
// KeyboardInterrupt), the work is asked to stop, waited for, and the Python error is raised.
// The work's own errors are raised again as they came, for the module's translator of errors.
class TReleasedRun {
  public:
    // progress: None, or a callable(phase: str, percent: float) called with the lock held:
    // every phase that starts is shown, with 0, then the figure it is at.
    explicit TReleasedRun(pybind11::object progress);
    TReleasedRun(const TReleasedRun&) = delete;
    TReleasedRun& operator=(const TReleasedRun&) = delete;

    // The console of the work: its phases and figures go to progress, its text nowhere; every
    // call raises TStopped once a stop was asked.
    TConsole& Console() noexcept { return FConsole; }
    // Raises TStopped once a stop was asked, for loops that write nothing for a while.
    void StopIfAsked() const;

    // work() on its own thread; returns when it has ended and no signal handler raised.
    void Run(const std::function<void()>& work);

  private:
    class TRunConsole final : public TConsole {
      public:
        explicit TRunConsole(TReleasedRun& run);
        void PhaseStarted(std::string_view step, std::string_view name) override;
        void PhaseProgress(std::span<const double> percents) override;
        using TConsole::PhaseProgress;
        void PhaseEnded() override;

      private:
        TReleasedRun& FRun;
    };

    // The phase, or with an empty name the figure of the one under way, to show.
    void Note(std::string_view phase, double percent);
    void ShowProgress();

    pybind11::object FProgress;
    TRunConsole FConsole;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;  // guards the phases and figure, written by the work
    // The phases started since progress was last shown, each shown in turn however short.
    std::vector<std::string> FStarted;
    std::string FPhase;
    double FPercent = 0;
    bool FChanged = false;
};

}  // namespace orbitrelle::python
