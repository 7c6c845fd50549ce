#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TByteBuffer.h"
#include "platform/TLineSink.h"

namespace orbitrelle {

class TFileWriter;

// An ordered list of text lines (byte strings, taken as they are).
//
// All lines live in one byte buffer, so a loaded file costs its own size plus 16 bytes a line,
// and appending a line is one copy into the buffer. A string_view handed out stays valid until
// the next change of the list.
class TStringList : public TLineSink {
  public:
    TStringList() = default;
    ~TStringList() override = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const noexcept { return static_cast<int>(FLines.size()); }

    // Raises EStringListError with the index when it is outside 0 .. Count() - 1.
    std::string_view Get(int index) const;
    std::string_view operator[](int index) const { return Get(index); }

    // Replaces the line at index; raises EStringListError outside the list.
    void Put(int index, std::string_view line);

    // Appends a line and returns its index. The line may be a view into this list.
    int Add(std::string_view line);

    // Appends every line of lines, in order. REQUIRES: lines is not this list.
    void AddStrings(const TStringList& lines);

    void AddLine(std::string_view line) override { Add(line); }
    void AddLines(const TStringList& lines) override { AddStrings(lines); }

    // Removes the line at index; later lines move up. Raises EStringListError outside the list.
    void Delete(int index);

    void Clear();

    // Index of the first line equal to text when ASCII letter case is ignored, or -1.
    virtual int IndexOf(std::string_view text) const;

    // Replaces the content with the lines of text: breaks at CR LF, a lone LF and a lone CR; a
    // break at the very end starts no further line; a NUL byte ends the text.
    void SetText(std::string_view text);

    // SetText with the whole file. Raises EFOpenError naming the file when it cannot be opened
    // or read (a directory, a missing file, no permission), and Exception with the file and the
    // line in its context when the file holds a NUL byte, which no text has: the rest of the
    // file is not dropped unseen.
    void LoadFromFile(const std::string& fileName);

    // The bytes SaveToFile writes: every line followed by CR LF, the last one included.
    std::string Text() const;

    // Writes Text() to the file: into a temporary file beside it first, renamed over it only
    // once every byte is written and flushed. Raises EFCreateError naming the file when that
    // fails; an existing file is then left as it was and no temporary file remains.
    void SaveToFile(const std::string& fileName) const;

    // Writes Text() to the writer, without a copy of the whole.
    void WriteTo(TFileWriter& writer) const;

  protected:
    // Called after every change of the list's content or order other than an append.
    virtual void Changed() {}

  private:
    struct Span {
        std::uint64_t Offset;
        std::uint64_t Length;
    };

    void Adopt(TByteBuffer bytes);

    TByteBuffer FBuffer;
    std::vector<Span> FLines;
    // True while FBuffer holds exactly Text(): lines were only appended, each with its CR LF.
    bool FBufferIsText = true;
};

}  // namespace orbitrelle
