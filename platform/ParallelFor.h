#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace orbitrelle {

// Below about this many small steps (a cell read or written, a number parsed) a thread costs
// more than it saves.
inline constexpr std::size_t kStepsPerThread = std::size_t{1} << 18;

// The processors this process may run on, at least 1; 1 on a thread where a TWorkAlone lives.
unsigned AvailableProcessors() noexcept;

// While one lives on a thread, the work started there runs on that thread alone, for callers
// that share their work out among threads of their own (the tasks of a cluster's worker).
class TWorkAlone {
  public:
    TWorkAlone() noexcept;
    ~TWorkAlone();
    TWorkAlone(const TWorkAlone&) = delete;
    TWorkAlone& operator=(const TWorkAlone&) = delete;
};

// Calls work(begin, end) on contiguous ranges that together cover [0, count) once, side by side
// on up to AvailableProcessors() threads (the calling thread among them), no range shorter than
// minimum unless count is; a job too small to share runs on the calling thread alone. Returns
// when every range is done. Should ranges throw, the exception of the lowest one is rethrown
// once all have ended (TFirstError). A thread the system refuses to start leaves its ranges to
// the calling thread, so a process short of memory still finishes the work.
void ParallelFor(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t begin, std::size_t end)>& work);

// Calls each of calls once, side by side as ParallelFor shares them out (no thread given fewer
// than minimum of them), and returns when all have ended. Should some throw, the others still
// run, and the exception of the first in their order is rethrown: for calls that do not depend
// on one another, the error that calling them one after another would meet first.
void CallSideBySide(std::span<const std::function<void()>> calls, std::size_t minimum);

// For tests: while one lives, ParallelFor shares any count out among min(count, ranges) ranges,
// whatever the minimum and the processors, so that the side-by-side paths run at small sizes.
class TForcedRanges {
  public:
    explicit TForcedRanges(unsigned ranges) noexcept;
    ~TForcedRanges();
    TForcedRanges(const TForcedRanges&) = delete;
    TForcedRanges& operator=(const TForcedRanges&) = delete;

  private:
    unsigned FEarlier;
};

}  // namespace orbitrelle
