#include "view/ViewFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "view/EViewError.h"

namespace orbitrelle {

namespace {

// Large enough that a read costs little next to the parsing of what it brings.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;

[[noreturn]] void FailToRead(const std::string& path, const std::string& reason) {
    throw EViewError(EFOpenError(path, reason).what());
}

class TOpenFile {
  public:
    explicit TOpenFile(const std::string& path) : FFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (FFd < 0) FailToRead(path, std::strerror(errno));
        struct stat info {};
        if (fstat(FFd, &info) != 0) FailToRead(path, std::strerror(errno));
        if (S_ISDIR(info.st_mode)) FailToRead(path, "it is a directory");
        FSize = static_cast<std::uint64_t>(info.st_size);
    }
    ~TOpenFile() { close(FFd); }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    int Fd() const noexcept { return FFd; }
    std::uint64_t Size() const noexcept { return FSize; }

  private:
    int FFd;
    std::uint64_t FSize = 0;
};

}  // namespace

std::string ReadViewFile(const std::string& path) {
    try {
        return std::string(ReadWholeFile(path).View());
    } catch (const Exception& error) {
        throw EViewError(error.what());
    }
}

std::uint64_t ViewFileSize(const std::string& path) { return TOpenFile(path).Size(); }

void ReadViewFileInChunks(const std::string& path,
                          const std::function<void(std::string_view)>& chunk) {
    const TOpenFile file(path);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    for (;;) {
        const ssize_t got = read(file.Fd(), buffer.get(), kChunkBytes);
        if (got < 0) {
            if (errno == EINTR) continue;
            FailToRead(path, "reading failed: " + std::string(std::strerror(errno)));
        }
        if (got == 0) return;
        chunk(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    }
}

void WriteViewFile(const std::string& path, std::string_view bytes) {
    WriteViewFile(path, [&](const auto& write) { write(bytes); });
}

void WriteViewFile(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    try {
        TFileWriter writer(path);
        produce([&](std::string_view piece) { writer.Write(piece); });
        writer.Commit();
    } catch (const Exception& error) {
        throw EViewError(error.what());
    }
}

}  // namespace orbitrelle
