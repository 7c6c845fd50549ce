#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace orbitrelle {

// Work on one thread of its own beside the calling thread, for steps that overlap (the next
// batch made while one is written, a file finished while the next is computed); ParallelFor
// shares one job out instead. When the system starts no thread (short of memory or of threads),
// the work runs on the calling thread, at once or at Wait() as fallback says: at once (raising
// from the constructor what it throws, as a call would) where holding its input longer would
// cost memory, at Wait() where its output would. Not copied.
class TWorkAside {
  public:
    enum class TFallback { Now, AtWait };

    TWorkAside(std::function<void()> work, TFallback fallback);
    // Waits for the work that runs aside; what it threw is dropped (Wait() raises it).
    ~TWorkAside();
    TWorkAside(const TWorkAside&) = delete;
    TWorkAside& operator=(const TWorkAside&) = delete;

    // Returns once the work has ended (running it now when it was left for this call), raising
    // what it threw. Once only.
    void Wait();

  private:
    std::function<void()> FWork;  // left for Wait(), when no thread started
    std::exception_ptr FError;
    std::jthread FThread;
};

// For tests: while one lives, no TWorkAside starts a thread, as when the system refuses one.
class TRefusedThreads {
  public:
    TRefusedThreads() noexcept;
    ~TRefusedThreads();
    TRefusedThreads(const TRefusedThreads&) = delete;
    TRefusedThreads& operator=(const TRefusedThreads&) = delete;
};

}  // namespace orbitrelle
