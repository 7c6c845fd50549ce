/*
 * Takes the figures from the folder rather than from the file, which need not exist yet.
 */
#include "platform/FreeSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/Paths.h"

namespace orbitrelle {

std::optional<TFreeSpace> FreeSpaceFor(const std::string& fileName) {
    struct stat existing {};
    // A failed stat is let through, since a file still to be created fails here too.
    if (stat(fileName.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return std::nullopt;
    std::string folder = ExtractFilePath(fileName);
    if (folder.empty()) folder = ".";
    struct stat info {};
    struct statvfs space {};
    if (stat(folder.c_str(), &info) != 0 || statvfs(folder.c_str(), &space) != 0)
        return std::nullopt;
    // Widened before the multiplication, so that the product is computed in 64 bits.
    return TFreeSpace{.Bytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize,
                      .FileSystem = static_cast<std::uint64_t>(info.st_dev)};
}

}  // namespace orbitrelle
