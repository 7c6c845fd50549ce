#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orbitrelle::fuzzing {

// A folder of the fuzzer's own under the system's temporary folder, removed when the fuzzer
// ends: fuzzers that run side by side, of one target or of several, never share a file.
class TFuzzFolder {
  public:
    TFuzzFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orbitrelle-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TFuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TFuzzFolder(const TFuzzFolder&) = delete;
    TFuzzFolder& operator=(const TFuzzFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

}  // namespace orbitrelle::fuzzing
