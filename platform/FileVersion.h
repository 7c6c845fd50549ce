#pragma once

#include <string>

namespace orbitrelle {

// The name of the ELF section that holds a program file's version text, NUL-terminated.
inline constexpr const char* kFileVersionSection = ".fileversion";

// The version text stored in the named file's version section, or an empty text when the file
// is missing, unreadable, not ELF, or has no such section.
std::string ReadFileVersion(const std::string& fileName);

}  // namespace orbitrelle
