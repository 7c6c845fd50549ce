#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orbitrelle {

// The whole file as bytes. Raises EFOpenError naming the file and the reason when it cannot be
// opened or read.
std::string ReadViewFile(const std::string& path);

// The file's size in bytes. Raises EFOpenError naming the file and the reason when it cannot be
// opened, or is a directory.
std::uint64_t ViewFileSize(const std::string& path);

// A document open for reading at any place, from any thread. A regular file is read where it
// is; anything else (a pipe, a device) is copied once into an unnamed temporary file, so that its
// bytes can be read again. Raises EFOpenError naming the file and the reason when it cannot be
// opened, read, or copied (a full temporary folder).
class TDocumentFile {
  public:
    explicit TDocumentFile(const std::string& path);
    ~TDocumentFile();
    TDocumentFile(const TDocumentFile&) = delete;
    TDocumentFile& operator=(const TDocumentFile&) = delete;

    const std::string& Path() const noexcept { return FPath; }
    std::uint64_t Size() const noexcept { return FSize; }
    // Reads up to size bytes at offset into buffer; fewer only at the end of the file.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Calls chunk with the bytes from offset to the end in order, a few megabytes at a time.
    void ReadInChunks(std::uint64_t offset,
                      const std::function<void(std::string_view)>& chunk) const;

  private:
    std::string FPath;
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// Writes the bytes as the file's new content, all or nothing (a temporary file beside it is
// renamed over it): a failed write leaves an existing file as it was. Raises EFCreateError
// naming the file and the reason.
void WriteViewFile(const std::string& path, std::string_view bytes);

// The same, of the bytes that produce hands to its argument piece by piece; what produce raises
// passes through, leaving an existing file as it was.
void WriteViewFile(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce);

}  // namespace orbitrelle
