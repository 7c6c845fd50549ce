#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbitrelle {

// The room that a file written at a path would take from: the free bytes of its folder's file
// system, as a writer without privileges may use them, and which file system that is.
struct TFreeSpace {
    std::uint64_t Bytes = 0;
    std::uint64_t FileSystem = 0;  // the same for two paths on one file system
};

// The free space for a regular file written at fileName. Nothing when it cannot be known (the
// folder is missing or unreadable: writing will say why) or does not matter (fileName is a
// device or a pipe, written into as it stands).
std::optional<TFreeSpace> FreeSpaceFor(const std::string& fileName);

}  // namespace orbitrelle
