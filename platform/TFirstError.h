#pragma once

#include <cstddef>
#include <exception>
#include <limits>
#include <mutex>

namespace orbitrelle {

// Of the errors that work done side by side meets, the one at the lowest index (a row, a line,
// a range): the error that the same work done one index after another would meet first. Work
// that goes through its indices in order and stops at its first error keeps it here; Keep may
// be called from several threads at once, the others once the work has ended.
class TFirstError {
  public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    TFirstError() = default;
    TFirstError(const TFirstError&) = delete;
    TFirstError& operator=(const TFirstError&) = delete;

    // Keeps the error being handled (call it in a catch block) as the one of index, unless one
    // of a lower index is kept.
    void Keep(std::size_t index) noexcept;
    // The index of the kept error, kNone when none is kept.
    std::size_t Index() const noexcept;
    // Rethrows the kept error; returns when none is kept.
    void Raise() const;

  private:
    mutable std::mutex FMutex;
    std::size_t FIndex = kNone;
    std::exception_ptr FError;
};

}  // namespace orbitrelle
