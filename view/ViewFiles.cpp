#include "view/ViewFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "view/EViewError.h"

namespace orbitrelle {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) throw EViewError("cannot open \"" + path + "\": " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    if (std::ferror(file.get())) {
        throw EViewError("cannot read \"" + path + "\": " + std::strerror(errno));
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw EViewError("cannot create \"" + path + "\": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (!written || std::fclose(file.release()) != 0) {
        throw EViewError("cannot write \"" + path + "\": " + std::strerror(errno));
    }
}

}  // namespace orbitrelle
