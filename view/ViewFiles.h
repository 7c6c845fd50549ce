#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// The whole file as bytes. Raises EViewError naming the file and the reason when it cannot be
// opened or read.
std::string ReadViewFile(const std::string& path);

// Writes the bytes as the file's new content, all or nothing (a temporary file beside it is
// renamed over it): a failed write leaves an existing file as it was. Raises EViewError naming
// the file and the reason.
void WriteViewFile(const std::string& path, std::string_view bytes);

}  // namespace orbitrelle
