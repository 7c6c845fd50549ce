#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Progress.h"

namespace orbitrelle {

// The console: the standard error stream (or, for what a user asks of a program, such as its
// help, the standard output), unbuffered, each Write one write call so a progress figure shows
// at once. Constructed with a capture string, it appends there instead (tests); constructed with
// a sink, it hands every text to it, whose exceptions pass through Write (a host that shows the
// text its own way). A host that shows the progress its own way overrides TProgress's calls.
class TConsole : public TProgress {
  public:
    enum class TStream { Error, Output };
    using TSink = std::function<void(std::string_view text)>;

    TConsole() = default;
    explicit TConsole(TStream stream) : FFd(stream == TStream::Output ? 1 : 2) {}
    explicit TConsole(std::string* capture) : FCapture(capture) {}
    explicit TConsole(TSink sink) : FSink(std::move(sink)) {}

    void Write(std::string_view text);

    // "step name:  0.00%" ("name:  0.00%" without a step).
    void PhaseStarted(std::string_view step, std::string_view name) override;
    // For each percent "\b\b\b\b\b\b%5.2f%": six backspaces, the value as %5.2f writes it, a
    // percent sign; all in one Write, a console in a pipe or a terminal being far slower at a
    // write a figure.
    void PhaseProgress(std::span<const double> percents) override;
    using TProgress::PhaseProgress;
    // The figure of 100 and a newline after the percent sign.
    void PhaseEnded() override;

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
