#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orbitrelle {

// The whole file as bytes. Raises EViewError naming the file and the reason when it cannot be
// opened or read.
std::string ReadViewFile(const std::string& path);

// The file's size in bytes. Raises EViewError naming the file and the reason when it cannot be
// opened, or is a directory.
std::uint64_t ViewFileSize(const std::string& path);

// Calls chunk with the file's bytes in order, a few megabytes at a time, so that a file far
// larger than memory can be read. Raises EViewError naming the file and the reason when it
// cannot be opened or read; what chunk raises passes through.
void ReadViewFileInChunks(const std::string& path,
                          const std::function<void(std::string_view)>& chunk);

// Writes the bytes as the file's new content, all or nothing (a temporary file beside it is
// renamed over it): a failed write leaves an existing file as it was. Raises EViewError naming
// the file and the reason.
void WriteViewFile(const std::string& path, std::string_view bytes);

// The same, of the bytes that produce hands to its argument piece by piece; what produce raises
// passes through, leaving an existing file as it was.
void WriteViewFile(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce);

}  // namespace orbitrelle
