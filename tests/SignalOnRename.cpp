// Preloaded into the program (LD_PRELOAD), this sends the program SIGTERM once it has renamed a
// file onto a name that ends as ORBITRELLE_SIGNAL_ON_RENAME says, and gives the signal a moment
// to take effect before the program goes on: an interruption at the worst moment, every time.
// ORBITRELLE_SIGNAL_ON_RENAME_SIGNAL names another signal by its number (9, SIGKILL, ends the
// program right there), or 0 for none: then the moment alone, of ORBITRELLE_PAUSE_ON_RENAME
// milliseconds (200 by default), lets another run act in between.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {
int NumberOf(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : otherwise;
}
}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using TRename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    const int result = next(from, to);
    const char* suffix = std::getenv("ORBITRELLE_SIGNAL_ON_RENAME");
    if (suffix != nullptr && std::string_view(to).ends_with(suffix)) {
        const int signal = NumberOf("ORBITRELLE_SIGNAL_ON_RENAME_SIGNAL", SIGTERM);
        if (signal != 0) kill(getpid(), signal);
        usleep(static_cast<useconds_t>(NumberOf("ORBITRELLE_PAUSE_ON_RENAME", 200)) * 1000);
    }
    return result;
}
