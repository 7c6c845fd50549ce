/*
 * Makes a uniquely named folder that lives as long as its object.
 */
#include "testing/TTempDir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace orbitrelle::testing_support {

TTempDir::TTempDir(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder " + pattern);
    FPath = pattern;
}

TTempDir::~TTempDir() {
    // Without the error code, a failed removal could throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

}  // namespace orbitrelle::testing_support
