#pragma once

#include <string>
#include <string_view>

#include "platform/TByteBuffer.h"

namespace orbitrelle {

// The whole content of a file. Raises EFOpenError naming the file when it cannot be opened or
// read, is a directory, or does not fit in memory.
TByteBuffer ReadWholeFile(const std::string& fileName);

// Writes the pieces, in order, as the new content of the file: into a temporary file beside it,
// flushed to disk, then renamed over it, so the path holds either its old content or the whole
// new one. A new file gets the usual permissions, an existing one keeps its own. Raises
// EFCreateError naming the file on any failure, leaving an existing file as it was and no
// temporary file behind.
class TFileWriter {
  public:
    explicit TFileWriter(std::string fileName);
    ~TFileWriter();  // discards the temporary file unless Commit succeeded
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

  private:
    void Flush();
    void WriteAll(std::string_view bytes);
    [[noreturn]] void Fail(const std::string& reason);

    std::string FFileName;
    std::string FTempName;
    int FFd = -1;
    std::string FPending;  // bytes not yet written, flushed in large pieces
};

}  // namespace orbitrelle
