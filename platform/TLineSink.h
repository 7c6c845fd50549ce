#pragma once

#include <string_view>

namespace orbitrelle {

class TStringList;

// Where the lines of a document go, one after another: a list of lines in memory
// (TStringList), or a file written as they come (TLinesToFile).
class TLineSink {
  public:
    virtual ~TLineSink() = default;

    // Appends a line.
    virtual void AddLine(std::string_view line) = 0;
    // Appends every line of lines, in order. REQUIRES: lines is not this sink.
    virtual void AddLines(const TStringList& lines) = 0;

  protected:
    TLineSink() = default;
    TLineSink(const TLineSink&) = default;
    TLineSink& operator=(const TLineSink&) = default;
};

}  // namespace orbitrelle
