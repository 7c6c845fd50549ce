/*
 * Reads and writes whole files as raw bytes and captures a folder tree as a map from relative
 * names to contents, so that tests can compare it.
 */
#include "testing/FolderFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orbitrelle::testing_support {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first and replaces any earlier contents.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TSnapshot Snapshot(const fs::path& folder) {
    TSnapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // A file b.txt in subfolder a gives two entries, "a/" with no content and "a/b.txt" with
        // its bytes, so empty folders count too.
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory())
            snapshot[name + "/"] = "";
        else
            snapshot[name] = ReadBytes(entry.path());
    }
    return snapshot;
}

}  // namespace orbitrelle::testing_support
