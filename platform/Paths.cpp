/*
 * Takes paths apart as plain text, and asks the system where files and links really lead. The
 * extension and folder functions never touch the disk, so they work for names that do not exist.
 * PathThroughLinks follows one link per turn, testing each with IsProtectedLink and resolving
 * relative targets with ExtractFilePath.
 */
#include "platform/Paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orbitrelle {

namespace {
// Where the extension starts, or path.size() when the path has none.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return path.size();
    // A dot in a folder name does not count: "a.b/c" has no extension, while in ".profile" the
    // whole name is one.
    const std::size_t slash = path.find('/', dot);
    return slash == std::string_view::npos ? dot : path.size();
}
}  // namespace

std::string ExtractFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string RemoveFileExt(std::string_view path) {
    return std::string(path.substr(0, ExtensionStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    return RemoveFileExt(path) + std::string(ext);
}

std::string ExtractFilePath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ProgramFilePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long target silently and adds no terminator, so a completely filled
        // buffer may be incomplete and is retried at twice the size.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // stat follows links, so a link and its target count as the same file.
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsProtectedLink(const std::string& path) {
    struct stat link {};
    struct stat folder {};
    const std::string folderName = ExtractFilePath(path);
    // lstat looks at the link itself, where stat would report its target's owner; a bare name has
    // its folder in ".".
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
        stat(folderName.empty() ? "." : folderName.c_str(), &folder) != 0)
        return false;
    const bool stickyAndOpen = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return stickyAndOpen && link.st_uid != geteuid() && link.st_uid != folder.st_uid;
}

std::string PathThroughLinks(const std::string& path) {
    // As many links as the kernel follows in one path before it gives up with ELOOP.
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        // A name that cannot be looked at is left for the opening to refuse with its own reason.
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Tested only when current is still a link, so 40 links are followed and the 41st is
        // refused.
        if (links == kMostLinks) {
            errno = ELOOP;
            return {};
        }
        // Checked at every hop, because a harmless link may lead to a protected one.
        if (IsProtectedLink(current)) {
            errno = EACCES;
            return {};
        }
        char text[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), text, sizeof text);
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) == sizeof text) {
            errno = ENAMETOOLONG;
            return {};
        }
        const std::string_view target(text, static_cast<std::size_t>(length));
        // A relative target replaces the last name only: "/a/b" leading to "../c" becomes
        // "/a/../c", with the dots left for the system to resolve.
        current = target.starts_with('/') ? std::string(target)
                                          : ExtractFilePath(current) + std::string(target);
    }
}

}  // namespace orbitrelle
