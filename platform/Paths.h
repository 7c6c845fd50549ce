#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// Paths use "/" as their only delimiter. The extension of a path is the part from its last "."
// that no "/" follows, to the end.

// The text after the last "/" (the whole path when there is none).
std::string ExtractFileName(std::string_view path);

// The path without its extension.
std::string RemoveFileExt(std::string_view path);

// The path with its extension replaced by ext, or with ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The full path of the running program file, links resolved.
std::string ProgramFilePath();

// The directory of the path with its trailing "/" (empty when the path has no "/").
std::string ExtractFilePath(std::string_view path);

// True when both paths name one existing file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace orbitrelle
