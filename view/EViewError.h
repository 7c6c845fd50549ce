#pragma once

#include <stdexcept>
#include <string>

namespace orbitrelle {

// The viewer's one error: what() is the reason; Line() the 1-based line of the document it
// concerns, 0 when none. The caller that knows the file name puts it next to the line.
class EViewError : public std::runtime_error {
  public:
    explicit EViewError(const std::string& message, int line = 0)
        : std::runtime_error(message), FLine(line) {}

    int Line() const noexcept { return FLine; }

  private:
    int FLine;
};

}  // namespace orbitrelle
