#pragma once

// The end-to-end tests' fixtures and their runs of the built programs, orbitrelle by default.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/ChildProgram.h"
#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"

namespace orbitrelle::e2e {

namespace fs = std::filesystem;

inline const fs::path kFixtures = ORBITRELLE_FIXTURES;

using testing_support::TTempDir;

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The expected files of a fixture folder; everything else in it is input.
inline bool IsExpectation(const fs::path& name) {
    return name == "stderr.txt" || name == "expected.xml" || name == "expected.html";
}

// Copies the input files of a fixture folder (subfolders included) into the folder.
inline void CopyInputs(const fs::path& fixture, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fixture)) {
        if (IsExpectation(entry.path().filename())) continue;
        fs::copy(entry.path(), folder / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

using testing_support::Snapshot;
using testing_support::TSnapshot;

using testing_support::TLimits;
using testing_support::TRunResult;

// The program (orbitrelle unless named) started in folder as testing_support::TChildProgram
// starts it.
class TStartedProgram : public testing_support::TChildProgram {
  public:
    TStartedProgram(const fs::path& folder, const std::vector<std::string>& arguments,
                    const TLimits& limits = {}, const std::string& locale = "C",
                    const std::string& program = ORBITRELLE_BINARY)
        : TChildProgram(program, folder, arguments, limits, locale) {}
};

// Runs the program in folder with limits and waits for it to end.
inline TRunResult RunProgramWithLimits(const fs::path& folder,
                                       const std::vector<std::string>& arguments,
                                       const TLimits& limits, const std::string& locale = "C") {
    return TStartedProgram(folder, arguments, limits, locale).Wait();
}

inline TRunResult RunProgram(const fs::path& folder, const std::vector<std::string>& arguments,
                             const std::string& locale = "C") {
    return RunProgramWithLimits(folder, arguments, {}, locale);
}

}  // namespace orbitrelle::e2e
