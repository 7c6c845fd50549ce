// Preloaded into the program (LD_PRELOAD), this makes every file system refuse files without a
// name (O_TMPFILE) as some file systems do, so that the named fallback is tested anywhere. Each
// refusal appends a line to the file that ORBITRELLE_REFUSALS names, when it is set.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using TOpen = int (*)(const char*, int, ...);

int Refuse() {
    if (const char* log = std::getenv("ORBITRELLE_REFUSALS")) {
        static const TOpen open = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "open"));
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            static constexpr char kLine[] = "O_TMPFILE refused\n";
            const ssize_t ignored = write(fd, kLine, sizeof kLine - 1);
            (void)ignored;
            close(fd);
        }
    }
    errno = EOPNOTSUPP;
    return -1;
}

int OpenThrough(const char* name, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) return Refuse();
    const auto next = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, name));
    return next(path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
    const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return hasMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenThrough("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenThrough("open64", path, flags, mode);
}
