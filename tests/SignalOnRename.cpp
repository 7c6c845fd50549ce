// Preloaded into the program (LD_PRELOAD), this sends the program SIGTERM once it has renamed a
// file onto a name that ends as ORBITRELLE_SIGNAL_ON_RENAME says, and gives the signal a moment
// to take effect before the program goes on: an interruption at the worst moment, every time.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern "C" int rename(const char* from, const char* to) {
    using TRename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    const int result = next(from, to);
    const char* suffix = std::getenv("ORBITRELLE_SIGNAL_ON_RENAME");
    if (suffix != nullptr && std::string_view(to).ends_with(suffix)) {
        kill(getpid(), SIGTERM);
        usleep(200'000);
    }
    return result;
}
