#pragma once

#include <filesystem>
#include <string_view>

namespace orbitrelle::testing_support {

// A fresh empty folder under the system's temporary folder, its name starting with prefix;
// removed with everything in it when the object goes. Raises std::runtime_error when none can
// be made.
class TTempDir {
  public:
    explicit TTempDir(std::string_view prefix = "orbitrelle-test");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const noexcept { return FPath; }

  private:
    std::filesystem::path FPath;
};

}  // namespace orbitrelle::testing_support
