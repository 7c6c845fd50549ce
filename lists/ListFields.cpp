/*
 * Breaks the text of list files into lines and finds where fields end inside a line. NextLine
 * moves a position through the text, and RefuseNulBytes walks with it too, so that its line
 * numbers follow the same breaks. FieldEnd and Unquote serve the splitter's Split, which uses
 * Unquote for fields that open with a quote in comma files and FieldEnd for the others. Unquote
 * leaves its result in FField, so each quoted field overwrites the one before.
 */
#include "lists/ListFields.h"

#include <cstring>

#include "platform/Exceptions.h"

namespace orbitrelle {

TListSeparator DetectSeparator(std::string_view line, bool allowBar) {
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        // A single colon separates nothing: a:b,c is a comma line, while a::b,c is a double colon
        // one.
        if (c == ':' && k + 1 < line.size() && line[k + 1] == ':')
            return TListSeparator::DoubleColon;
        if (c == '\t') return TListSeparator::Tab;
        if (c == '|' && allowBar) return TListSeparator::Bar;
        if (c == ',') return TListSeparator::Comma;
    }
    return TListSeparator::Comma;
}

std::string_view NextLine(std::string_view text, std::size_t& pos) noexcept {
    const char* const begin = text.data() + pos;
    const std::size_t rest = text.size() - pos;
    const void* lf = std::memchr(begin, '\n', rest);
    std::size_t length =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
    // A lone CR breaks too; it is rare, so it is looked for only up to the LF.
    if (const void* cr = std::memchr(begin, '\r', length)) {
        // For a CR LF b, the LF search gives length 2 and the CR cuts it to 1; pos goes to 2, then
        // past the LF to 3, so the pair counts as one break.
        length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        pos += length + 1;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        return {begin, length};
    }
    pos += length + (lf != nullptr ? 1 : 0);
    return {begin, length};
}

std::string UnclosedQuote(int field) {
    return "Field " + std::to_string(field) + " opens a quote that the line does not close.";
}

std::string FieldCount(int count) {
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

void RefuseNulBytes(std::string_view text, const std::string& fileName) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr) return;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::size_t line = 1;
    for (std::size_t pos = 0; pos < text.size(); ++line) {
        NextLine(text, pos);
        // pos is already past this line's break, so the first line to bring it beyond at holds the
        // byte.
        if (pos > at) break;
    }
    throw LineError("The line holds a NUL byte.", fileName, line);
}

std::size_t TListFieldSplitter::FieldEnd(std::string_view line, std::size_t pos) const noexcept {
    const char* const begin = line.data() + pos;
    const std::size_t rest = line.size() - pos;
    const char c = FSeparator == TListSeparator::Comma ? ','
                   : FSeparator == TListSeparator::Tab ? '\t'
                   : FSeparator == TListSeparator::Bar ? '|'
                                                       : ':';
    for (std::size_t from = 0;;) {
        const void* hit = std::memchr(begin + from, c, rest - from);
        if (hit == nullptr) return line.size();
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
        if (FSeparator != TListSeparator::DoubleColon) return pos + at;
        if (at + 1 < rest && begin[at + 1] == ':') return pos + at;
        // In a:b::c the lone colon at 1 is passed over here and the field ends at 3.
        from = at + 1;
    }
}

std::size_t TListFieldSplitter::Unquote(std::string_view line, std::size_t pos) {
    FField.clear();
    std::size_t k = pos + 1;
    bool closed = false;
    for (; k < line.size(); ++k) {
        if (line[k] != '"') {
            FField.push_back(line[k]);
        } else if (k + 1 < line.size() && line[k + 1] == '"') {
            FField.push_back('"');
            ++k;
        } else {
            ++k;
            closed = true;
            break;
        }
    }
    if (!closed) return std::string_view::npos;
    // From "a""b"c,d the loop takes a"b and stops with k at 6; the c before the comma is added and
    // 7 returned.
    const std::size_t end = FieldEnd(line, k);
    FField.append(line.substr(k, end - k));
    return end;
}

}  // namespace orbitrelle
