/*
 * Runs work on a second thread without the interpreter lock while the calling thread polls for
 * signals and calls the progress callback. Progress travels from the console through Note into
 * fields guarded by FMutex, from which ShowProgress takes it. A stop travels the other way: Run
 * sets FStop, and StopIfAsked throws TStopped in the worker.
 */
#include "python/module/ReleasedRun.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

// Often enough that Ctrl-C and progress answer at once, seldom enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(40);

}  // namespace

TReleasedRun::TRunConsole::TRunConsole(TReleasedRun& run)
    : TConsole([&run](std::string_view) { run.StopIfAsked(); }), FRun(run) {}

void TReleasedRun::TRunConsole::PhaseStarted(std::string_view, std::string_view name) {
    FRun.Note(name, 0);
}

void TReleasedRun::TRunConsole::PhaseProgress(std::span<const double> percents) {
    if (!percents.empty()) FRun.Note({}, percents.back());
}

void TReleasedRun::TRunConsole::PhaseEnded() { FRun.Note({}, 100); }

TReleasedRun::TReleasedRun(py::object progress) : FProgress(std::move(progress)), FConsole(*this) {}

void TReleasedRun::StopIfAsked() const {
    // Relaxed order is enough, as the flag guards no other data.
    if (FStop.load(std::memory_order_relaxed)) throw TStopped{};
}

void TReleasedRun::Note(std::string_view phase, double percent) {
    StopIfAsked();
    if (FProgress.is_none()) return;
    const std::lock_guard lock(FMutex);
    if (!phase.empty()) {
        FPhase.assign(phase);
        FStarted.push_back(FPhase);
    }
    FPercent = percent;
    FChanged = true;
}

void TReleasedRun::ShowProgress() {
    if (FProgress.is_none()) return;
    std::vector<std::string> started;
    std::string phase;
    double percent = 0;
    {
        const std::lock_guard lock(FMutex);
        if (!FChanged) return;
        FChanged = false;
        // Taken out under the lock, so that the Python callback runs without it and cannot hold up
        // the worker in Note.
        started.swap(FStarted);
        phase = FPhase;
        percent = FPercent;
    }
    // Phases can begin and end between two polls, and each still gets its call: A and then B
    // started, B at 30, gives (A, 0), (B, 0), (B, 30).
    for (const std::string& begun : started) FProgress(begun, 0.0);
    FProgress(phase, percent);
}

void TReleasedRun::Run(const std::function<void()>& work) {
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker;
    {
        const py::gil_scoped_release release;
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                // An exception leaving the thread's function would terminate the process, so it is
                // kept and thrown again after the join.
                failure = std::current_exception();
            }
            const std::lock_guard lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
    }
    // Every way out of the loop must join: the worker uses this frame's locals, and destroying a
    // joinable thread terminates the process.
    const auto finish = [&] {
        const py::gil_scoped_release release;
        worker.join();
    };
    for (;;) {
        bool ended = false;
        {
            const py::gil_scoped_release release;
            std::unique_lock lock(doneMutex);
            ended = doneSignal.wait_for(lock, kPollInterval, [&] { return done; });
        }
        // A signal that came as the work ended still counts: what it would have stopped is not
        // handed over.
        if (PyErr_CheckSignals() != 0) {
            // Set before the join, which would otherwise wait for the whole work.
            FStop = true;
            finish();
            throw py::error_already_set();
        }
        try {
            ShowProgress();
        } catch (...) {
            FStop = true;
            finish();
            throw;
        }
        // Tested after ShowProgress, so the last state is shown too.
        if (ended) break;
    }
    finish();
    // The module's translator makes a Python exception of it.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace orbitrelle::python
