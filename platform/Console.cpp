/*
 * Sends console text to a capture string, a sink or a file descriptor. The phase calls build their
 * text whole and pass it to Write, which alone tracks the line position and the first write error.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/Interruption.h"

namespace orbitrelle {

void TConsole::Write(std::string_view text) {
    if (text.empty()) return;
    FAtLineStart = text.back() == '\n';
    if (FCapture != nullptr) {
        FCapture->append(text);
        return;
    }
    if (FSink) {
        FSink(text);
        return;
    }
    // Until the whole text is out, an interruption finds a line begun.
    const bool isStderr = FFd == STDERR_FILENO;
    if (isStderr) NoteStderrLineEnded(false);
    while (!text.empty()) {
        const ssize_t put = write(FFd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {  // a closed or broken console must not end the run
            // A write returning 0 sets no errno, so EIO is recorded for it; a later failure does
            // not replace the first.
            if (FWriteError == 0) FWriteError = put < 0 ? errno : EIO;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    // Skipped when a write fails, so the line then stays noted as begun.
    if (isStderr) NoteStderrLineEnded(FAtLineStart);
}

void TConsole::PhaseStarted(std::string_view step, std::string_view name) {
    std::string text(step);
    if (!step.empty()) text += ' ';
    text += name;
    // The last six characters, a space and "0.00%", are what the first progress figure backs over.
    text += ":  0.00%";
    Write(text);
}

void TConsole::PhaseProgress(std::span<const double> percents) {
    std::string text;
    char figure[64];
    for (const double percent : percents) {
        const int length = std::snprintf(figure, sizeof figure, "\b\b\b\b\b\b%5.2f%%", percent);
        text.append(figure, static_cast<std::size_t>(length));
    }
    Write(text);
}

void TConsole::PhaseEnded() {
    char figure[64];
    const int length = std::snprintf(figure, sizeof figure, "\b\b\b\b\b\b%5.2f%%\n", 100.0);
    Write(std::string_view(figure, static_cast<std::size_t>(length)));
}

}  // namespace orbitrelle
