// Preloaded into the program (LD_PRELOAD), this turns the path ORBITRELLE_DIRECTORY_AT into a
// folder holding a file, as a user might meanwhile, once the program has given a file a name
// (by rename or by link) that ends as ORBITRELLE_DIRECTORY_AFTER says: a file named next onto
// that path then fails to be named, as it would for root too.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void AfterNaming(const char* to) {
    const char* after = std::getenv("ORBITRELLE_DIRECTORY_AFTER");
    const char* at = std::getenv("ORBITRELLE_DIRECTORY_AT");
    if (after == nullptr || at == nullptr || !std::string_view(to).ends_with(after)) return;
    unlink(at);
    mkdir(at, 0700);
    const int fd =
        open((std::string(at) + "/inside").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using TRename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    const int result = next(from, to);
    if (result == 0) AfterNaming(to);
    return result;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    using TLinkAt = int (*)(int, const char*, int, const char*, int);
    static const auto next = reinterpret_cast<TLinkAt>(dlsym(RTLD_NEXT, "linkat"));
    const int result = next(fromFolder, from, toFolder, to, flags);
    if (result == 0) AfterNaming(to);
    return result;
}
