/*
 * Cuts text arriving in pieces into lines and hands each finished one to FBad, until a NUL or a
 * bad line rules the input out. The unfinished line and its number are kept between calls, so the
 * pieces must come in order.
 */
#include "lists/TListLineCheck.h"

#include "platform/TextEncoding.h"

namespace orbitrelle {

std::size_t TListLineCheck::RuledOut(std::string_view piece) {
    std::size_t pos = 0;
    // The previous piece ended in CR; an LF here completes that line end and starts no blank line.
    if (FAfterCr && !piece.empty()) {
        FAfterCr = false;
        if (piece[0] == '\n') pos = 1;
    }
    std::size_t from = pos;  // where the line's bytes in this piece start
    for (; pos < piece.size(); ++pos) {
        const char c = piece[pos];
        if (c == '\0') return pos + 1;
        if (c != '\n' && c != '\r') continue;
        FLine.append(piece.substr(from, pos - from));
        if (FBad(FNumber == 1 ? SkipByteOrderMark(FLine) : std::string_view(FLine), FNumber))
            return pos;
        FLine.clear();
        ++FNumber;
        if (c == '\r') {
            if (pos + 1 == piece.size())
                FAfterCr = true;
            else if (piece[pos + 1] == '\n')
                ++pos;
        }
        from = pos + 1;
    }
    FLine.append(piece.substr(from));
    return std::string_view::npos;
}

}  // namespace orbitrelle
