#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrelle {

// The lines and fields of list files (rating lists, label files, similarity lists): one record
// a line, its fields apart by one separator for the whole file.

enum class TListSeparator { Comma, Tab, DoubleColon, Bar };

// The separator of a file whose first line is line: whichever of "::", a tab, "|" (only when
// bar is allowed) and "," stands first in it; a comma when none does.
TListSeparator DetectSeparator(std::string_view line, bool allowBar);

// The line of text that starts at pos, without its break, and sets pos past the break. Breaks
// are CR LF, a lone LF and a lone CR. REQUIRES: pos < text.size().
std::string_view NextLine(std::string_view text, std::size_t& pos) noexcept;

// "1 field", "3 fields": a count of fields as the messages say it.
std::string FieldCount(int count);

// Raises Exception "The line holds a NUL byte." with fileName and the line (as NextLine breaks
// them) of text's first NUL byte; returns when there is none. Text has none, and a NUL would
// otherwise end a field unseen.
void RefuseNulBytes(std::string_view text, const std::string& fileName);

// Field N's message when its quote is not closed: "Field N opens a quote that the line does not
// close." (a field swallowing the rest of its line would make a different record, exit 0).
std::string UnclosedQuote(int field);

// Splits lines into their fields. Every byte of a field is kept as written, but in comma
// files a field that starts with a double quote runs to the closing quote, a doubled quote
// standing for one (as spreadsheets write commas and quotes in a field), and bytes after the
// closing quote up to the next comma are kept too. A field is handed out as a view into the line
// unless it was quoted; then into a buffer reused from field to field. The readers of every list
// split alike, so that an id reads the same in a rating list, a top list and a label file.
class TListFieldSplitter {
  public:
    explicit TListFieldSplitter(TListSeparator separator) noexcept : FSeparator(separator) {}

    // Calls onField(index, std::string_view) for every field of line in order, index from 0,
    // while it returns true; returns the number of fields handed out. The view is valid during
    // the call only.
    template <typename OnField>
    int Split(std::string_view line, OnField&& onField);

    // The index of the field of the last Split's line whose quote the line ends before closing
    // (that field is the last), or -1 when all that it handed out were closed.
    int UnclosedField() const noexcept { return FUnclosed; }

  private:
    // The end of the field that starts at pos.
    std::size_t FieldEnd(std::string_view line, std::size_t pos) const noexcept;
    // The quoted field that starts at line[pos] == '"' into FField; returns its end, or npos
    // when the line ends inside its quote.
    std::size_t Unquote(std::string_view line, std::size_t pos);

    TListSeparator FSeparator;
    std::string FField;
    int FUnclosed = -1;
};

template <typename OnField>
int TListFieldSplitter::Split(std::string_view line, OnField&& onField) {
    const std::size_t width = FSeparator == TListSeparator::DoubleColon ? 2 : 1;
    std::size_t pos = 0;
    FUnclosed = -1;
    for (int index = 0;; ++index) {
        std::size_t end;
        bool more;
        if (FSeparator == TListSeparator::Comma && pos < line.size() && line[pos] == '"') {
            end = Unquote(line, pos);
            if (end == std::string_view::npos) {
                FUnclosed = index;
                end = line.size();
            }
            more = onField(index, std::string_view(FField));
        } else {
            end = FieldEnd(line, pos);
            more = onField(index, line.substr(pos, end - pos));
        }
        if (end >= line.size() || !more) return index + 1;
        pos = end + width;
    }
}

}  // namespace orbitrelle
