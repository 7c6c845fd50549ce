#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orbitrelle::testing_support {

// The file's bytes. Raises std::runtime_error when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// Writes bytes as the whole file, making its folders first. Raises std::runtime_error when it
// cannot be written.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// Every file below the folder by its relative name with its bytes, every subfolder as "name/"
// with no content: two snapshots are equal when nothing was created, removed or changed.
using TSnapshot = std::map<std::string, std::string>;
TSnapshot Snapshot(const std::filesystem::path& folder);

}  // namespace orbitrelle::testing_support
