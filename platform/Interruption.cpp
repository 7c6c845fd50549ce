#include "platform/Interruption.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace orbitrelle {

namespace {

// The handler may only read what it can read without locks: fixed buffers and lock-free
// atomics.
enum : int { kFree, kBusy, kHeld };

struct TSlot {
    std::atomic<int> State{kFree};
    char Path[PATH_MAX];
};

std::array<TSlot, 32> gSlots;
std::atomic<bool> gStderrLineEnded{true};
std::atomic<bool> gStopping{false};
std::atomic<int> gUninterrupted{0};  // TUninterrupted objects alive

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Writes what stderr takes at once: a console that nobody reads (a full pipe) must not hold up
// the exit. The stream is made non-blocking only for these writes, since other processes may
// share it.
void WriteStderr(const char* text, std::size_t length) noexcept {
    const int flags = fcntl(STDERR_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return;
    while (length > 0) {
        const ssize_t put = write(STDERR_FILENO, text, length);
        if (put <= 0) break;
        text += put;
        length -= static_cast<std::size_t>(put);
    }
    fcntl(STDERR_FILENO, F_SETFL, flags);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterruption(int signal) {
    // A second signal, in another thread, waits for the first to end the program.
    if (gStopping.exchange(true)) {
        for (;;) pause();
    }
    // A step that must not be split ends first; it runs in a thread that blocks these signals,
    // so it is never this one.
    while (gUninterrupted.load() > 0) {
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
    for (TSlot& slot : gSlots)
        if (slot.State.load() == kHeld) unlink(slot.Path);
    if (!gStderrLineEnded.load()) WriteStderr("\n", 1);
    static constexpr char kMessage[] = "Error: interrupted\n";
    WriteStderr(kMessage, sizeof kMessage - 1);
    _exit(128 + signal);
}

}  // namespace

void StopOnInterruption() {
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kStopSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void NoteStderrLineEnded(bool ended) noexcept { gStderrLineEnded.store(ended); }

TUninterrupted::TUninterrupted() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStopSignals) sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, &FSaved);
    gUninterrupted.fetch_add(1);
    // A stop that began before the step did not see it: it must end the program before the step
    // begins, so the step waits for it.
    if (gStopping.load()) {
        gUninterrupted.fetch_sub(1);
        for (;;) pause();
    }
}

TUninterrupted::~TUninterrupted() {
    gUninterrupted.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
}

bool TRemovedOnInterruption::Hold(const std::string& path) noexcept {
    Release();
    if (path.size() >= PATH_MAX) return false;
    for (std::size_t k = 0; k < gSlots.size(); ++k) {
        int expected = kFree;
        if (!gSlots[k].State.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(gSlots[k].Path, path.c_str(), path.size() + 1);
        gSlots[k].State.store(kHeld);
        FSlot = static_cast<int>(k);
        return true;
    }
    return false;
}

void TRemovedOnInterruption::Release() noexcept {
    if (FSlot < 0) return;
    gSlots[static_cast<std::size_t>(FSlot)].State.store(kFree);
    FSlot = -1;
}

}  // namespace orbitrelle
