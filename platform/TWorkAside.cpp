/*
 * Runs a function on a thread of its own, or on the caller's when none starts, and keeps what the
 * thread throws for Wait(). FError needs no lock: it is read only after the join.
 */
#include "platform/TWorkAside.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace orbitrelle {

namespace {
// A count rather than a flag, so that TRefusedThreads objects may overlap.
std::atomic<int> gRefused{0};
}  // namespace

TWorkAside::TWorkAside(std::function<void()> work, TFallback fallback) : FWork(std::move(work)) {
    if (gRefused.load() == 0) {
        try {
            FThread = std::jthread([this] {
                try {
                    FWork();
                } catch (...) {
                    FError = std::current_exception();
                }
            });
            return;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // No thread to spare.
    if (fallback == TFallback::Now) {
        // FWork is emptied before the call, so a later Wait() finds nothing left to run.
        std::function<void()> now = std::move(FWork);
        FWork = nullptr;
        now();
    }
}

TWorkAside::~TWorkAside() {
    // The thread reaches FWork and FError through this, so it must end before they are destroyed.
    if (FThread.joinable()) FThread.join();
}

void TWorkAside::Wait() {
    if (FThread.joinable()) {
        FThread.join();
    } else if (FWork) {
        std::function<void()> work = std::move(FWork);
        FWork = nullptr;
        work();
    }
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

TRefusedThreads::TRefusedThreads() noexcept { ++gRefused; }
TRefusedThreads::~TRefusedThreads() { --gRefused; }

}  // namespace orbitrelle
