#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/TLineSink.h"

namespace orbitrelle {

// Lines written, each followed by CR LF, into a new content of a file as they come, through a
// TFileWriter (all or nothing): a document that is never held whole, whose writing goes on
// while the rest of it is made. A failure to create or write the file is kept, and the lines
// after it dropped, until Commit raises it: the run fails where saving the whole document at
// once would, with the same error. Memory is the writer's buffer and what AddLines is given.
class TLinesToFile : public TLineSink {
  public:
    explicit TLinesToFile(const std::string& fileName);

    void AddLine(std::string_view line) override;
    void AddLines(const TStringList& lines) override;

    // Flushes the file to disk and gives it its name (TFileWriter::Commit), or raises the
    // failure kept: EFCreateError naming the file.
    void Commit();

  private:
    template <typename Write>
    void Guarded(const Write& write);

    std::optional<TFileWriter> FWriter;
    std::exception_ptr FFailure;
};

}  // namespace orbitrelle
