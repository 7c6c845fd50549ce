#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/TInputCheck.h"

namespace orbitrelle {

// The input check of a list file (platform/TInputCheck.h): the input is ruled out at its first
// NUL byte, or at the end of the first line that bad(line, number) finds bad; number counts the
// lines from 1, blank ones too, with the breaks of NextLine (CR LF, LF, CR; a CR LF that pieces
// cut is one break). A byte order mark before the first line is no part of it. A line is held
// until its break comes, so memory is the longest line.
class TListLineCheck : public TInputCheck {
  public:
    using TBadLine = std::function<bool(std::string_view line, std::size_t number)>;

    explicit TListLineCheck(TBadLine bad) : FBad(std::move(bad)) {}

    std::size_t RuledOut(std::string_view piece) override;

  private:
    TBadLine FBad;
    std::string FLine;  // the line so far, without its break
    std::size_t FNumber = 1;
    bool FAfterCr = false;  // the last byte was a CR, which an LF may complete
};

}  // namespace orbitrelle
