/*
 * Gives repeatable reads at any offset of a document, and reads or replaces whole files. TOpenFile
 * turns a failed open or fstat, or a directory, into EFOpenError; TDocumentFile then keeps a
 * descriptor of its own, to the same file or to a private copy, and ReadInChunks is built on its
 * ReadAt. Writes stream through a TFileWriter that is committed last.
 */
#include "view/ViewFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace orbitrelle {

namespace {

// Large enough that a read costs little next to the parsing of what it brings.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;

[[noreturn]] void FailToRead(const std::string& path, const std::string& reason) {
    throw EFOpenError(path, reason);
}

class TOpenFile {
  public:
    explicit TOpenFile(const std::string& path) : FFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (FFd < 0) FailToRead(path, std::strerror(errno));
        struct stat info {};
        if (fstat(FFd, &info) != 0) FailToRead(path, std::strerror(errno));
        // Opening a directory read-only succeeds on POSIX systems, so the mode has to be tested to
        // refuse it here.
        if (S_ISDIR(info.st_mode)) FailToRead(path, "it is a directory");
        FSize = static_cast<std::uint64_t>(info.st_size);
    }
    ~TOpenFile() { close(FFd); }
    // A copy would close the same descriptor number a second time, perhaps after another file has
    // received it.
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    int Fd() const noexcept { return FFd; }
    std::uint64_t Size() const noexcept { return FSize; }

  private:
    int FFd;
    std::uint64_t FSize = 0;
};

}  // namespace

TDocumentFile::TDocumentFile(const std::string& path) : FPath(path) {
    TOpenFile file(path);
    struct stat info {};
    if (fstat(file.Fd(), &info) != 0) FailToRead(path, std::strerror(errno));
    if (S_ISREG(info.st_mode)) {
        // The duplicate stays open when file's destructor closes its own descriptor on return.
        FFd = dup(file.Fd());
        if (FFd < 0) FailToRead(path, std::strerror(errno));
        FSize = file.Size();
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // O_TMPFILE gives the copy no name, so its space is freed once FFd is closed.
    FFd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (FFd < 0) {
        FailToRead(path, "no temporary file for its copy in " + folder.string() + ": " +
                             std::strerror(errno));
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    for (;;) {
        const ssize_t got = read(file.Fd(), buffer.get(), kChunkBytes);
        if (got < 0) {
            if (errno == EINTR) continue;
            FailToRead(path, "reading failed: " + std::string(std::strerror(errno)));
        }
        if (got == 0) break;
        // write may take fewer bytes than asked: if 1,000,000 of 4,194,304 go out, the next call
        // starts at 1,000,000 with 3,194,304 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                write(FFd, buffer.get() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                const std::string reason = std::strerror(errno);
                close(FFd);
                FailToRead(path, "its copy in " + folder.string() + " failed: " + reason);
            }
            done += put;
        }
        // Counted as it arrives, since st_size does not tell how much a pipe will deliver.
        FSize += static_cast<std::uint64_t>(got);
    }
}

TDocumentFile::~TDocumentFile() { close(FFd); }

// pread takes its offset with each call and leaves the descriptor's position alone, so concurrent
// calls do not disturb each other and the copy needs no rewinding.
std::size_t TDocumentFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(FFd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            FailToRead(FPath, "reading failed: " + std::string(std::strerror(errno)));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void TDocumentFile::ReadInChunks(std::uint64_t offset,
                                 const std::function<void(std::string_view)>& chunk) const {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    for (;;) {
        const std::size_t got = ReadAt(offset, buffer.get(), kChunkBytes);
        if (got == 0) return;
        // The view points into the buffer the next round overwrites, so chunk must copy what it
        // keeps.
        chunk(std::string_view(buffer.get(), got));
        offset += got;
    }
}

std::string ReadViewFile(const std::string& path) {
    return std::string(ReadWholeFile(path).View());
}

std::uint64_t ViewFileSize(const std::string& path) { return TOpenFile(path).Size(); }

void WriteViewFile(const std::string& path, std::string_view bytes) {
    WriteViewFile(path, [&](const auto& write) { write(bytes); });
}

void WriteViewFile(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    TFileWriter writer(path);
    produce([&](std::string_view piece) { writer.Write(piece); });
    // Reached only when produce returns normally; an exception skips the commit.
    writer.Commit();
}

}  // namespace orbitrelle
