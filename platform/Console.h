#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace orbitrelle {

// The console: the standard error stream (or, for what a user asks of a program, such as its
// help, the standard output), unbuffered, each Write one write call so a progress figure shows
// at once. Constructed with a capture string, it appends there instead (tests); constructed with
// a sink, it hands every text to it, whose exceptions pass through Write (a host that shows the
// progress its own way, and stops a run by raising from the sink).
class TConsole {
  public:
    enum class TStream { Error, Output };
    using TSink = std::function<void(std::string_view text)>;

    TConsole() = default;
    explicit TConsole(TStream stream) : FFd(stream == TStream::Output ? 1 : 2) {}
    explicit TConsole(std::string* capture) : FCapture(capture) {}
    explicit TConsole(TSink sink) : FSink(std::move(sink)) {}
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    void Write(std::string_view text);

    // "\b\b\b\b\b\b%5.2f%": six backspaces, the value as %5.2f writes it, a percent sign.
    void Progress(double percent);
    // Appends Progress's text to text: many figures made at once go out in one Write, a
    // console in a pipe or a terminal being far slower at a write a figure.
    static void AppendProgress(std::string& text, double percent);
    // The same with 100 and a newline after the percent sign.
    void FinalProgress();

    // The errno of the first write that failed, 0 when none did.
    int WriteError() const noexcept { return FWriteError; }

    // True when nothing has been written yet or the last byte written was a newline.
    bool AtLineStart() const noexcept { return FAtLineStart; }

  private:
    std::string* FCapture = nullptr;
    int FFd = 2;
    int FWriteError = 0;
    TSink FSink;
    bool FAtLineStart = true;
};

}  // namespace orbitrelle
