#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// The whole file as bytes. Raises EViewError naming the file and the reason when it cannot be
// opened or read.
std::string ReadWholeFile(const std::string& path);

// Creates or truncates the file and writes the bytes in one piece. Raises EViewError naming the
// file and the reason when it cannot be created or written completely.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace orbitrelle
