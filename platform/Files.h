#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Interruption.h"
#include "platform/TByteBuffer.h"
#include "platform/TInputCheck.h"

namespace orbitrelle {

// The whole content of a file. Raises EFOpenError naming the file when it cannot be opened or
// read, is a directory, or does not fit in memory. Of a file that is no regular file (a pipe, a
// device), only the bytes up to where check, when given, rules them out.
TByteBuffer ReadWholeFile(const std::string& fileName, TInputCheck* check = nullptr);

// Whether what stands at path, through its links, is neither a regular file nor a folder: a
// pipe, a device or a socket (/dev/stdin, a FIFO). False when nothing stands there.
bool IsSpecialFile(const std::string& path);

// The size of the file in bytes as it stands (0 for a pipe, whose bytes are not there yet).
// Raises EFOpenError naming the file and the reason when it cannot be opened, or is a directory.
std::uint64_t FileSize(const std::string& fileName);

// A file open for reading at any place, from any thread, for readers that go over it more than
// once or in pieces side by side. A regular file is read where it is; anything else (a pipe, a
// device) is copied once into an unnamed temporary file in the folder TMPDIR names (/tmp when it
// names none), so that its bytes can be read again. Raises EFOpenError naming the file and the
// reason when it cannot be opened, read, or copied (a temporary folder that is missing or full).
// The copy stops where check, when given, rules the bytes out; the file is then those bytes.
class TRandomAccessFile {
  public:
    explicit TRandomAccessFile(std::string fileName, TInputCheck* check = nullptr);
    ~TRandomAccessFile();
    TRandomAccessFile(const TRandomAccessFile&) = delete;
    TRandomAccessFile& operator=(const TRandomAccessFile&) = delete;

    std::uint64_t Size() const noexcept { return FSize; }
    // Reads up to size bytes at offset into buffer; fewer only at the end of the file.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Calls chunk with the bytes from offset to the end in order, a few megabytes at a time.
    void ReadInChunks(std::uint64_t offset,
                      const std::function<void(std::string_view)>& chunk) const;

  private:
    std::string FFileName;
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// Writes the pieces, in order, as the new content of the file: into a file without a name in its
// folder (O_TMPFILE), flushed to disk, then given the name, so the path holds either its old
// content or the whole new one, and a run that ends any way at all leaves no partial file. Where
// the file system refuses unnamed files, a named temporary file beside it is renamed over it
// instead; it is removed on every failure and on interruption (StopOnInterruption). An
// existing file is replaced through a temporary name that lives from one link to one rename.
// A new file gets the usual permissions, an existing one keeps its own. Raises EFCreateError
// naming the file on any failure, leaving an existing file as it was and no temporary file.
// What stands at the path and is no regular file is never replaced: a device or a pipe (a FIFO)
// is written into as it stands (opening a FIFO waits for its reader); a
// socket or a directory is refused. A path that is a symbolic link is written through: the file
// the link leads to is replaced as above, in its own folder, and the link stays; a link that
// leads to no file yet makes that file. Links that loop are refused, and so is a link that the
// kernel would not follow either (IsProtectedLink: another user's link in a sticky folder that
// anyone may write to), saying why.
class TFileWriter {
  public:
    explicit TFileWriter(std::string fileName);
    ~TFileWriter();  // discards the temporary file unless Commit succeeded
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Writes what is pending and flushes the file to disk, so that Commit has only to name it:
    // a program that replaces several files all or nothing finishes each before committing any.
    // REQUIRES: nothing is written after it.
    void Finish();
    // Finishes the file (when Finish was not called) and gives it its name.
    void Commit();

    friend void CommitBoth(TFileWriter& first, TFileWriter& second);

  private:
    void OpenNamedTemporary();
    void NameUnnamedFile();
    // Makes a file under a fresh temporary name beside the file with `make`, which returns
    // false and sets errno when it fails; a name already taken is tried again with another. The
    // name, returned, is held by removal.
    std::string MakeUnderTemporaryName(TRemovedOnInterruption& removal,
                                       const std::function<bool(const std::string&)>& make);
    void Flush();
    void WriteAll(std::string_view bytes);
    [[noreturn]] void Fail(const std::string& reason);

    // For CommitBoth: keeps what stands at the path under a second name, so that it can be put
    // back after Commit, until it is let go.
    void KeepEarlier();
    void PutEarlierBack() noexcept;
    void LetEarlierGo() noexcept;
    // For CommitBoth: the record, beside this file, of the pair commit about to rename this file
    // and second, flushed to disk; raises EFCreateError naming the record when it cannot be made.
    void WritePairRecord(const TFileWriter& second) const;

    std::string FFileName;
    std::string FPath;      // where the file is written: FFileName through its links
    std::string FTempName;  // the temporary file's name while it has one
    TRemovedOnInterruption FRemoval;
    int FFd = -1;
    std::string FPending;  // bytes not yet written, flushed in large pieces
    bool FFinished = false;
    bool FInPlace = false;           // written into a device or a pipe as it stands
    std::uint64_t FWritten = 0;      // bytes written to the file so far
    std::uint64_t FWrittenBack = 0;  // bytes up to which writing back to disk has been started
    bool FNamed = false;             // Commit gave the file its name
    // What KeepEarlier found: the second name of the earlier file, held open and locked so that
    // no run takes it for a leftover; or, where there was none, the new file's identity.
    std::string FKeptName;
    TRemovedOnInterruption FKeptRemoval;
    int FKeptFd = -1;
    bool FNoEarlier = false;
    unsigned long long FNewDevice = 0;
    unsigned long long FNewInode = 0;
};

// Commits both files so that both take their new content or neither does: when naming either
// fails, the file already named gets its earlier content back (one that did not exist is
// removed again) and the error is raised. SIGINT, SIGTERM and SIGHUP wait until it is done.
// Each earlier regular file is kept meanwhile as a second name (a hard link) beside it; raises
// EFCreateError naming the file when that cannot be made, before either file is named.
// Commits into the same folders happen one at a time: each waits for a lock (flock) on the
// folders of both files, so that two runs never leave one file of each. From before the first
// rename until after the second, a record beside the first file (its name and ".pair-commit")
// names both files and their earlier ones' second names, so that a pair that SIGKILL or a power
// cut splits is put back by RecoverPairCommit, or by the next CommitBoth of the pair.
void CommitBoth(TFileWriter& first, TFileWriter& second);

// Puts back a commit of first and second by CommitBoth that a run killed outright left half
// done: both files get their earlier content again (one that did not exist is removed), as the
// record beside the first file says, and the record goes with the temporary files that run left
// beside them. Does nothing when there is none, or when it is not this user's. Waits for the
// pair's lock. Call it before
// writing either file, since a writer removes the second names that it finds unlocked.
void RecoverPairCommit(const std::string& first, const std::string& second);

}  // namespace orbitrelle
