#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/LargeMemory.h"
#include "platform/ParallelFor.h"
#include "platform/Paths.h"

namespace orbitrelle {

namespace {
std::string Reason(int error) { return std::strerror(error); }

// Closes the descriptor when the scope ends.
class TFd {
  public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const noexcept { return FFd; }

  private:
    int FFd;
};

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr std::size_t kReadChunk = std::size_t{2} << 20;

// Reads [0, size) of a regular file into data, chunks side by side, so the copying out of the
// page cache and the page faults of a large file are shared among the processors. False when
// the file ended sooner (it changed while being read).
bool ReadChunksSideBySide(int fd, char* data, std::size_t size, const std::string& fileName) {
    std::atomic<bool> whole{true};
    ParallelFor((size + kReadChunk - 1) / kReadChunk, 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t chunk = begin; chunk < end; ++chunk) {
            std::size_t offset = chunk * kReadChunk;
            const std::size_t stop = std::min(size, offset + kReadChunk);
            while (offset < stop) {
                const ssize_t got =
                    pread(fd, data + offset, stop - offset, static_cast<off_t>(offset));
                if (got < 0) {
                    if (errno == EINTR) continue;
                    throw EFOpenError(fileName, "reading failed: " + Reason(errno));
                }
                if (got == 0) {
                    whole = false;
                    return;
                }
                offset += static_cast<std::size_t>(got);
            }
        }
    });
    return whole;
}
}  // namespace

TByteBuffer ReadWholeFile(const std::string& fileName) {
    const TFd fd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw EFOpenError(fileName, Reason(errno));
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) throw EFOpenError(fileName, Reason(errno));
    if (S_ISDIR(info.st_mode)) throw EFOpenError(fileName, "it is a directory");

    TByteBuffer content;
    try {
        // A regular file is read into a buffer of its size; anything else (a pipe) grows as it
        // comes. The final read of 0 bytes confirms the end in both cases.
        content.Reserve(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1
                                              : std::size_t{1} << 16);
        const auto size = static_cast<std::size_t>(info.st_size);
        if (S_ISREG(info.st_mode) && size >= 2 * kReadChunk &&
            ReadChunksSideBySide(fd.Get(), content.Data(), size, fileName) &&
            lseek(fd.Get(), info.st_size, SEEK_SET) == info.st_size) {
            content.SetSize(size);
        }
        for (;;) {
            if (content.Size() == content.Capacity()) content.Reserve(2 * content.Capacity());
            const ssize_t got = read(fd.Get(), content.Data() + content.Size(),
                                     content.Capacity() - content.Size());
            if (got < 0) {
                if (errno == EINTR) continue;
                throw EFOpenError(fileName, "reading failed: " + Reason(errno));
            }
            if (got == 0) break;
            content.SetSize(content.Size() + static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Not enough memory to load file \"" + fileName + "\" (" +
                           std::to_string(info.st_size) + " bytes).");
    }
    return content;
}

TFileWriter::TFileWriter(std::string fileName) : FFileName(std::move(fileName)) {
    struct stat existing {};
    const bool exists = stat(FFileName.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) Fail("it is a directory");

    std::string pattern = FFileName + ".tmp-XXXXXX";
    FFd = mkostemp(pattern.data(), O_CLOEXEC);
    if (FFd < 0) Fail(Reason(errno));
    FTempName = std::move(pattern);

    // mkstemp makes the file private; give it what a plain create would, or the old file's mode.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(FFd, mode) != 0) Fail(Reason(errno));
}

TFileWriter::~TFileWriter() {
    if (FFd >= 0) close(FFd);
    if (!FTempName.empty()) unlink(FTempName.c_str());
}

void TFileWriter::Write(std::string_view bytes) {
    if (FPending.size() + bytes.size() < kWriteChunk) {
        FPending.append(bytes);
        return;
    }
    Flush();
    if (bytes.size() >= kWriteChunk)
        WriteAll(bytes);  // large pieces go out as they are, without another copy
    else
        FPending.append(bytes);
}

void TFileWriter::Flush() {
    WriteAll(FPending);
    FPending.clear();
}

void TFileWriter::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(FFd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(Reason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void TFileWriter::Commit() {
    Flush();
    if (fsync(FFd) != 0) Fail(Reason(errno));
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0) Fail(Reason(errno));
    if (rename(FTempName.c_str(), FFileName.c_str()) != 0) Fail(Reason(errno));
    FTempName.clear();
}

void TFileWriter::Fail(const std::string& reason) {
    if (FFd >= 0) close(FFd);
    FFd = -1;
    if (!FTempName.empty()) unlink(FTempName.c_str());
    FTempName.clear();
    throw EFCreateError(FFileName, reason);
}

}  // namespace orbitrelle
