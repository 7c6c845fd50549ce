/*
 * Cuts an index range into nearly equal contiguous pieces and runs them on short-lived threads and
 * the calling one. CallSideBySide rests on ParallelFor but keeps errors per call instead of per
 * range. Two states steer the split: a process-wide forced range count, and a per-thread counter
 * that makes AvailableProcessors answer 1.
 */
#include "platform/ParallelFor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/TFirstError.h"

namespace orbitrelle {

namespace {
// The ranges a TForcedRanges asks for; 0 when none lives.
std::atomic<unsigned> gForcedRanges{0};
// The TWorkAlone that live on this thread.
thread_local int gAlone = 0;
}  // namespace

TWorkAlone::TWorkAlone() noexcept { ++gAlone; }
TWorkAlone::~TWorkAlone() { --gAlone; }

unsigned AvailableProcessors() noexcept {
    if (gAlone > 0) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t begin, std::size_t end)>& work) {
    if (count == 0) return;
    const unsigned forced = gForcedRanges.load();
    // The division rounds down so that no range falls below minimum; 99 / 100 gives 0, which the
    // clamp lifts to 1.
    const std::size_t ranges =
        forced > 0 ? std::min<std::size_t>(count, forced)
                   : std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1,
                                             AvailableProcessors());
    if (ranges == 1) {
        work(0, count);
        return;
    }
    TFirstError error;
    const auto run = [&](std::size_t r) {
        try {
            // Neighbours compute their shared border by the same expression, so there is no gap or
            // overlap: 6 over 4 ranges has the borders 0, 1, 3, 4, 6.
            work(count * r / ranges, count * (r + 1) / ranges);
        } catch (...) {
            error.Keep(r);
        }
    };
    std::size_t started = 1;
    {
        std::vector<std::jthread> threads;
        threads.reserve(ranges - 1);
        try {
            // started grows only once a thread exists, so after a refusal it names the first range
            // nobody took.
            for (; started < ranges; ++started) threads.emplace_back(run, started);
        } catch (const std::system_error&) {
            // No thread to spare: the calling thread takes the ranges left.
        }
        run(0);
        for (std::size_t r = started; r < ranges; ++r) run(r);
    }  // joins the threads
    error.Raise();
}

void CallSideBySide(std::span<const std::function<void()>> calls, std::size_t minimum) {
    TFirstError firstError;
    ParallelFor(calls.size(), minimum, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            try {
                // Caught per call, since an exception leaving this loop would skip the rest of the
                // range.
                calls[k]();
            } catch (...) {
                firstError.Keep(k);
            }
        }
    });
    firstError.Raise();
}

TForcedRanges::TForcedRanges(unsigned ranges) noexcept : FEarlier(gForcedRanges.exchange(ranges)) {}

TForcedRanges::~TForcedRanges() { gForcedRanges.store(FEarlier); }

}  // namespace orbitrelle
