#pragma once

#include <cstddef>
#include <string_view>

namespace orbitrelle {

// What a reader can tell of its input before the input ends. An input that is no regular file
// (a pipe, a device) has no size and may never end (/dev/zero, `yes |`): given its bytes piece by
// piece as they come, a check says where they are already ruled out (a NUL byte, a line that no
// such file holds), and the input is read no further. The reader, given the bytes up to there,
// raises the error that it raises of them.
class TInputCheck {
  public:
    TInputCheck() = default;
    virtual ~TInputCheck() = default;
    TInputCheck(const TInputCheck&) = delete;
    TInputCheck& operator=(const TInputCheck&) = delete;

    // piece: the next bytes of the input, in order. How many of them to keep, through the end of
    // what rules the input out, or npos while nothing does.
    virtual std::size_t RuledOut(std::string_view piece) = 0;
};

}  // namespace orbitrelle
