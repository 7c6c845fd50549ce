#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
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
    // The descriptor, no longer closed here.
    int Release() noexcept { return std::exchange(FFd, -1); }

  private:
    int FFd;
};

// How often a fresh random temporary name is tried before the taken ones are given up on.
constexpr int kNameAttempts = 100;

// The file name with ".tmp-" and six random letters or digits appended.
std::string TemporaryNameFor(const std::string& fileName) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Hardly ever met; the process and a counter still give each try a name of its own.
        static std::atomic<unsigned long long> counter{0};
        const unsigned long long seed =
            (static_cast<unsigned long long>(getpid()) << 24) + counter.fetch_add(1);
        for (std::size_t k = 0; k < sizeof random; ++k)
            random[k] = static_cast<unsigned char>(seed >> (6 * k));
    }
    std::string name = fileName + ".tmp-";
    for (const unsigned char r : random) name += kAlphabet[r % (sizeof kAlphabet - 1)];
    return name;
}

// The folder that open(O_TMPFILE) makes the file in: the one the file name points into.
std::string FolderOf(const std::string& fileName) {
    const std::string folder = ExtractFilePath(fileName);
    return folder.empty() ? "." : folder;
}

// An unnamed file is named through /proc, which a sandbox may lack.
bool CanNameUnnamedFiles() {
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

// The errors with which a file system, or an old kernel, refuses O_TMPFILE.
bool RefusesUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Whether name is that of a temporary file for fileName: its own name, ".tmp-" and six letters
// or digits.
bool IsTemporaryNameOf(std::string_view name, std::string_view fileName) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr std::size_t kRandom = 6;
    if (name.size() != fileName.size() + kMark.size() + kRandom || !name.starts_with(fileName) ||
        name.substr(fileName.size(), kMark.size()) != kMark)
        return false;
    return std::all_of(name.end() - kRandom, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files of fileName that a run killed outright (SIGKILL, a power cut) left
// beside it. A run that is writing one holds it locked from before it has its name until after
// it is renamed, so an unlocked one has no writer left. Nothing here is an error of the run.
void RemoveLeftovers(const std::string& fileName) {
    const std::string own = ExtractFileName(fileName);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(FolderOf(fileName).c_str()), closedir);
    if (!folder) return;
    while (const dirent* entry = readdir(folder.get())) {
        if (!IsTemporaryNameOf(entry->d_name, own)) continue;
        const int fd = openat(dirfd(folder.get()), entry->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // Still the same file under the name, once locked: then nobody writes it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
            S_ISREG(opened.st_mode) &&
            fstatat(dirfd(folder.get()), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlinkat(dirfd(folder.get()), entry->d_name, 0);
        close(fd);
    }
}

// Bytes go to the file in writes of at most this size. The page cache then takes them in small
// folios; a write of many megabytes at once asks it for large ones, whose first use of fresh
// memory costs several times as much per byte on a virtual machine (measured: 128 kB writes
// about 2 GB/s, 1 MB writes 0.4 GB/s).
constexpr std::size_t kWriteChunk = std::size_t{128} << 10;
// Writing back to disk is started after every this many bytes.
constexpr std::uint64_t kWriteBackEvery = std::uint64_t{64} << 20;
constexpr std::size_t kReadChunk = std::size_t{2} << 20;
// A file read in order goes in pieces of this size: large enough that a read costs little next
// to the work on what it brings.
constexpr std::size_t kStreamChunk = std::size_t{4} << 20;

// The file open for reading, with what fstat tells of it. Raises EFOpenError naming the file and
// the reason when it cannot be opened, or is a directory.
int OpenForReading(const std::string& fileName, struct stat& info) {
    TFd fd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw EFOpenError(fileName, Reason(errno));
    if (fstat(fd.Get(), &info) != 0) throw EFOpenError(fileName, Reason(errno));
    if (S_ISDIR(info.st_mode)) throw EFOpenError(fileName, "it is a directory");
    return fd.Release();
}

[[noreturn]] void FailToRead(const std::string& fileName, int error) {
    throw EFOpenError(fileName, "reading failed: " + Reason(error));
}

// Reads up to size bytes at offset into data; fewer only where the file ends.
std::size_t ReadAtMost(int fd, std::uint64_t offset, char* data, std::size_t size,
                       const std::string& fileName) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            FailToRead(fileName, errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Reads [0, size) of a regular file into data, chunks side by side, so the copying out of the
// page cache and the page faults of a large file are shared among the processors. False when
// the file ended sooner (it changed while being read).
bool ReadChunksSideBySide(int fd, char* data, std::size_t size, const std::string& fileName) {
    std::atomic<bool> whole{true};
    ParallelFor((size + kReadChunk - 1) / kReadChunk, 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t chunk = begin; chunk < end; ++chunk) {
            const std::size_t offset = chunk * kReadChunk;
            const std::size_t length = std::min(size, offset + kReadChunk) - offset;
            if (ReadAtMost(fd, offset, data + offset, length, fileName) < length) {
                whole = false;
                return;
            }
        }
    });
    return whole;
}

// Copies what the pipe (or device) gives to its end into a new unnamed temporary file, whose
// descriptor is returned; size is set to the bytes copied.
int CopyToTemporaryFile(int from, const std::string& fileName, std::uint64_t& size,
                        TInputCheck* check) {
    // The folder is taken as named, so that one that is missing or no folder is told as the
    // reason the copy could not be made.
    const char* named = std::getenv("TMPDIR");
    const std::string folder = named != nullptr && *named != '\0' ? named : "/tmp";
    TFd copy(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (copy.Get() < 0) {
        throw EFOpenError(fileName,
                          "no temporary file for its copy in " + folder + ": " + Reason(errno));
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kStreamChunk);
    size = 0;
    for (;;) {
        ssize_t got = read(from, buffer.get(), kStreamChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            FailToRead(fileName, errno);
        }
        if (got == 0) break;
        const std::size_t keep =
            check == nullptr ? std::string_view::npos
                             : check->RuledOut({buffer.get(), static_cast<std::size_t>(got)});
        const bool last = keep != std::string_view::npos;
        if (last) got = static_cast<ssize_t>(keep);
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                write(copy.Get(), buffer.get() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                throw EFOpenError(fileName, "its copy in " + folder + " failed: " + Reason(errno));
            }
            done += put;
        }
        size += static_cast<std::uint64_t>(got);
        if (last) break;
    }
    return copy.Release();
}
}  // namespace

TByteBuffer ReadWholeFile(const std::string& fileName, TInputCheck* check) {
    struct stat info {};
    const TFd fd(OpenForReading(fileName, info));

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
                FailToRead(fileName, errno);
            }
            if (got == 0) break;
            const std::size_t before = content.Size();
            content.SetSize(before + static_cast<std::size_t>(got));
            // A regular file ends; what else is read may not.
            if (check != nullptr && !S_ISREG(info.st_mode)) {
                const std::size_t keep =
                    check->RuledOut({content.Data() + before, static_cast<std::size_t>(got)});
                if (keep != std::string_view::npos) {
                    content.SetSize(before + keep);
                    break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Not enough memory to load file \"" + fileName + "\" (" +
                           std::to_string(info.st_size) + " bytes).");
    }
    return content;
}

bool IsSpecialFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::uint64_t FileSize(const std::string& fileName) {
    struct stat info {};
    const TFd fd(OpenForReading(fileName, info));
    return static_cast<std::uint64_t>(info.st_size);
}

TRandomAccessFile::TRandomAccessFile(std::string fileName, TInputCheck* check)
    : FFileName(std::move(fileName)) {
    struct stat info {};
    TFd opened(OpenForReading(FFileName, info));
    if (S_ISREG(info.st_mode)) {
        FSize = static_cast<std::uint64_t>(info.st_size);
        FFd = opened.Release();
    } else {
        FFd = CopyToTemporaryFile(opened.Get(), FFileName, FSize, check);
    }
}

TRandomAccessFile::~TRandomAccessFile() { close(FFd); }

std::size_t TRandomAccessFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return ReadAtMost(FFd, offset, buffer, size, FFileName);
}

void TRandomAccessFile::ReadInChunks(std::uint64_t offset,
                                     const std::function<void(std::string_view)>& chunk) const {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kStreamChunk);
    for (;;) {
        const std::size_t got = ReadAt(offset, buffer.get(), kStreamChunk);
        if (got == 0) return;
        chunk(std::string_view(buffer.get(), got));
        offset += got;
    }
}

TFileWriter::TFileWriter(std::string fileName) : FFileName(std::move(fileName)) {
    // Through a link, the file it leads to is the one replaced, beside itself, so that the
    // rename stays on its file system and the user's link stays a link.
    FPath = PathThroughLinks(FFileName);
    // Another user's link in a shared folder such as /tmp leads where that user chose: the
    // kernel follows none such for a shell's redirection, and neither does a program's output.
    if (FPath.empty()) Fail(errno == EACCES ? std::string(kProtectedLinkReason) : Reason(errno));
    struct stat existing {};
    const bool exists = stat(FPath.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) Fail("it is a directory");
    if (exists && S_ISSOCK(existing.st_mode)) Fail("it is a socket");
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe is written into as it stands: a file renamed over it would take its
        // place (run as root, that replaced /dev/full).
        FFd = open(FPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (FFd < 0) Fail(Reason(errno));
        FInPlace = true;
        return;
    }

    // Created with 0666 less the umask, as any new file; an existing one's mode is kept.
    RemoveLeftovers(FPath);
    if (CanNameUnnamedFiles()) {
        FFd = open(FolderOf(FPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd < 0 && !RefusesUnnamedFiles(errno)) Fail(Reason(errno));
        // Locked before it has a name, so that no later run takes it for a leftover.
        if (FFd >= 0 && flock(FFd, LOCK_EX | LOCK_NB) != 0) Fail(Reason(errno));
    }
    if (FFd < 0) OpenNamedTemporary();
    if (exists && fchmod(FFd, existing.st_mode & 07777) != 0) Fail(Reason(errno));
}

TFileWriter::~TFileWriter() {
    LetEarlierGo();
    if (FFd >= 0) close(FFd);
    if (!FTempName.empty()) unlink(FTempName.c_str());
}

void TFileWriter::OpenNamedTemporary() {
    FTempName = MakeUnderTemporaryName(FRemoval, [this](const std::string& name) {
        FFd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return FFd >= 0 && flock(FFd, LOCK_EX | LOCK_NB) == 0;
    });
}

std::string TFileWriter::MakeUnderTemporaryName(
    TRemovedOnInterruption& removal, const std::function<bool(const std::string&)>& make) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryNameFor(FPath);
        // Held before the file exists, so no moment has a file that an interruption leaves.
        if (!removal.Hold(name))
            Fail(name.size() >= PATH_MAX ? Reason(ENAMETOOLONG)
                                         : "too many files are being written at once");
        if (make(name)) return name;
        const int error = errno;
        removal.Release();
        if (error != EEXIST) Fail(Reason(error));
    }
    Fail(Reason(EEXIST));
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
        const ssize_t put = write(FFd, bytes.data(), std::min(bytes.size(), kWriteChunk));
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(Reason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        FWritten += static_cast<std::uint64_t>(put);
    }
    // What is written goes on to the disk while more comes, so that the flush at the end has
    // little left to wait for. Only a hint: a file that takes none is flushed all the same.
    if (!FInPlace && FWritten - FWrittenBack >= kWriteBackEvery) {
        sync_file_range(FFd, static_cast<off_t>(FWrittenBack),
                        static_cast<off_t>(FWritten - FWrittenBack), SYNC_FILE_RANGE_WRITE);
        FWrittenBack = FWritten;
    }
}

void TFileWriter::Finish() {
    Flush();
    // A pipe or a device holds nothing to flush to disk (and may refuse fsync).
    if (!FInPlace && fsync(FFd) != 0) Fail(Reason(errno));
    FFinished = true;
}

void TFileWriter::Commit() {
    if (!FFinished) Finish();
    if (FTempName.empty() && !FInPlace) NameUnnamedFile();
    // The temporary name is renamed while the file is still open, and so locked: no other run
    // can take it for a leftover in between.
    if (!FTempName.empty() && rename(FTempName.c_str(), FPath.c_str()) != 0) Fail(Reason(errno));
    FNamed = true;
    FTempName.clear();
    FRemoval.Release();
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0) Fail(Reason(errno));
}

void TFileWriter::NameUnnamedFile() {
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    // A new file takes its name at once. linkat never replaces a file, so an existing one is
    // replaced by a rename from a temporary name, which lives only that long.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) Fail(Reason(errno));
    FTempName = MakeUnderTemporaryName(FRemoval, [&self](const std::string& name) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

void TFileWriter::KeepEarlier() {
    if (FInPlace) return;  // a device or a pipe holds nothing to put back
    struct stat earlier {};
    if (lstat(FPath.c_str(), &earlier) != 0) {
        if (errno != ENOENT) Fail(Reason(errno));
        // Nothing to keep: putting back is removing the new file, known by its identity.
        struct stat written {};
        if (fstat(FFd, &written) != 0) Fail(Reason(errno));
        FNoEarlier = true;
        FNewDevice = written.st_dev;
        FNewInode = written.st_ino;
        return;
    }
    if (!S_ISREG(earlier.st_mode)) return;  // what was made there meanwhile is the naming's to meet
    // Locked like a file being written, so that no run takes its second name for a leftover. A
    // file this run may not read is none to any run: they must open it to lock it. A lock held
    // by another run that keeps it too protects it as well.
    FKeptFd = open(FPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (FKeptFd >= 0) (void)flock(FKeptFd, LOCK_EX | LOCK_NB);
    // Through the descriptor, the name goes to the very file that is locked.
    const bool byDescriptor = FKeptFd >= 0 && CanNameUnnamedFiles();
    const std::string self = "/proc/self/fd/" + std::to_string(FKeptFd);
    FKeptName = MakeUnderTemporaryName(FKeptRemoval, [&](const std::string& name) {
        return byDescriptor
                   ? linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                   : link(FPath.c_str(), name.c_str()) == 0;
    });
}

void TFileWriter::PutEarlierBack() noexcept {
    if (FNamed && !FKeptName.empty()) {
        // Where even that fails, the earlier content is left whole under its second name.
        if (rename(FKeptName.c_str(), FPath.c_str()) != 0) FKeptRemoval.Release();
        FKeptName.clear();
    } else if (FNamed && FNoEarlier) {
        struct stat now {};
        if (lstat(FPath.c_str(), &now) == 0 && now.st_dev == FNewDevice && now.st_ino == FNewInode)
            unlink(FPath.c_str());
    }
    LetEarlierGo();
}

void TFileWriter::LetEarlierGo() noexcept {
    // Removed while still locked, so that no other run meets it unlocked.
    if (!FKeptName.empty()) unlink(FKeptName.c_str());
    FKeptName.clear();
    FKeptRemoval.Release();
    if (FKeptFd >= 0) close(FKeptFd);
    FKeptFd = -1;
}

namespace {

// The record of a pair commit under way, beside the first file. It stands from before the first
// rename until after the second, so one that is found while no run holds the pair's lock is of
// a run that was killed in between.
std::string PairRecordOf(const std::string& firstPath) { return firstPath + ".pair-commit"; }

// The folders of both paths locked (flock) in one order, so that runs that commit pairs into
// them commit one at a time. A folder this run may not open for reading stays unlocked.
class TFolderLocks {
  public:
    TFolderLocks(const std::string& first, const std::string& second) {
        for (const std::string* path : {&first, &second}) {
            TFd fd(open(FolderOf(*path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat info {};
            if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0) continue;
            if (!FLocks.empty() && FLocks[0].Device == info.st_dev &&
                FLocks[0].Inode == info.st_ino)
                continue;
            FLocks.push_back({info.st_dev, info.st_ino, fd.Release()});
        }
        std::sort(FLocks.begin(), FLocks.end(), [](const TLock& a, const TLock& b) {
            return std::tie(a.Device, a.Inode) < std::tie(b.Device, b.Inode);
        });
        for (const TLock& lock : FLocks) {
            while (flock(lock.Fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TFolderLocks() {
        for (const TLock& lock : FLocks) close(lock.Fd);
    }
    TFolderLocks(const TFolderLocks&) = delete;
    TFolderLocks& operator=(const TFolderLocks&) = delete;

  private:
    struct TLock {
        dev_t Device;
        ino_t Inode;
        int Fd;
    };
    std::vector<TLock> FLocks;
};

// Puts the pair back as the record of a commit that was cut short says, and removes the record:
// each file its earlier content from its second name, a file that did not exist removed when it
// is still the one that run made. Only a record of this user's counts, and only second names
// that are temporary names beside their files, so that no planted record moves anything.
void PutPairBack(const std::string& firstPath) {
    const std::string record = PairRecordOf(firstPath);
    TFd fd(open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || info.st_size > 4 * PATH_MAX + 256)
        return;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    if (read(fd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    std::vector<std::string> fields;
    for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
    // A record cut short was being written, before any rename: nothing to put back.
    if (fields.size() == 6) {
        for (std::size_t k = 0; k < 6; k += 3) {
            const std::string& path = fields[k];
            const std::string& kept = fields[k + 1];
            if (!kept.empty()) {
                if (ExtractFilePath(kept) != ExtractFilePath(path) ||
                    !IsTemporaryNameOf(ExtractFileName(kept), ExtractFileName(path)))
                    continue;
                // Where both names are one file still, rename does nothing: the second goes.
                (void)rename(kept.c_str(), path.c_str());
                (void)unlink(kept.c_str());
            } else if (!fields[k + 2].empty()) {
                unsigned long long device = 0;
                unsigned long long inode = 0;
                struct stat now {};
                if (std::sscanf(fields[k + 2].c_str(), "%llu %llu", &device, &inode) == 2 &&
                    lstat(path.c_str(), &now) == 0 && now.st_dev == device && now.st_ino == inode)
                    (void)unlink(path.c_str());
            }
        }
    }
    (void)unlink(record.c_str());
}

}  // namespace

void RecoverPairCommit(const std::string& first, const std::string& second) {
    const std::string firstPath = PathThroughLinks(first);
    const std::string secondPath = PathThroughLinks(second);
    if (firstPath.empty() || secondPath.empty()) return;  // the writers refuse such links
    const TFolderLocks locks(firstPath, secondPath);
    PutPairBack(firstPath);
    // The killed run's new files that never took their names go too.
    RemoveLeftovers(firstPath);
    RemoveLeftovers(secondPath);
}

void TFileWriter::WritePairRecord(const TFileWriter& second) const {
    std::string text;
    for (const TFileWriter* file : {this, &second}) {
        text += file->FPath + '\0' + file->FKeptName + '\0';
        if (file->FNoEarlier)
            text += std::to_string(file->FNewDevice) + " " + std::to_string(file->FNewInode);
        text += '\0';
    }
    const std::string record = PairRecordOf(FPath);
    TFd fd(open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) throw EFCreateError(record, Reason(errno));
    const auto fail = [&record](int error) {
        (void)unlink(record.c_str());
        throw EFCreateError(record, Reason(error));
    };
    for (std::string_view rest = text; !rest.empty();) {
        const ssize_t put = write(fd.Get(), rest.data(), rest.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(put));
    }
    if (fsync(fd.Get()) != 0) fail(errno);
}

void CommitBoth(TFileWriter& first, TFileWriter& second) {
    const TFolderLocks locks(first.FPath, second.FPath);
    // A commit of this pair that a killed run cut short is put back before this one begins.
    PutPairBack(first.FPath);
    const TUninterrupted pair;
    bool recorded = false;
    try {
        first.KeepEarlier();
        second.KeepEarlier();
        first.WritePairRecord(second);
        recorded = true;
        first.Commit();
        second.Commit();
    } catch (...) {
        first.PutEarlierBack();
        second.PutEarlierBack();
        if (recorded) (void)unlink(PairRecordOf(first.FPath).c_str());
        throw;
    }
    (void)unlink(PairRecordOf(first.FPath).c_str());
    first.LetEarlierGo();
    second.LetEarlierGo();
}

void TFileWriter::Fail(const std::string& reason) {
    if (FFd >= 0) close(FFd);
    FFd = -1;
    if (!FTempName.empty()) unlink(FTempName.c_str());
    FTempName.clear();
    FRemoval.Release();
    throw EFCreateError(FFileName, reason);
}

}  // namespace orbitrelle
