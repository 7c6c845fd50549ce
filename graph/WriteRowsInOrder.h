#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/ParallelFor.h"
#include "platform/TFirstError.h"
#include "platform/TLineSink.h"
#include "platform/TStringList.h"
#include "platform/TWorkAside.h"

namespace orbitrelle {

// Appends the lines that writeRow(row, lines) appends to lines for the rows 0 .. rows - 1 to
// document, in row order, and shows the progress after each row as
// console.PhaseProgress(100 * row / rows) would (the figures of the rows one thread wrote in one
// write, once their lines are in the document). The rows are written side by side, each thread into
// a list of its own, a batch at a time so the lists held at once stay small (two batches: the next
// one is made while one goes to the document, so a document written to a file as it comes is being
// written all the while). When a row raises an error, the document holds the rows before it, their
// progress is shown and the error is rethrown: what writing row after row leaves. cellsPerRow, what
// writing a row reads, sets the share of rows worth a thread. writeRow runs on other threads than
// the calling one; document and console are used by the calling thread alone.
template <typename WriteRow>
void WriteRowsInOrder(TLineSink& document, int rows, std::size_t cellsPerRow, TConsole& console,
                      const WriteRow& writeRow) {
    struct TPart {
        int Begin = 0;
        int End = 0;  // the row that failed, or the end of the range
        TStringList Lines;
    };
    struct TBatch {
        std::vector<std::unique_ptr<TPart>> Parts;  // in row order
        TFirstError FirstError;
    };
    const std::size_t rowsPerThread =
        std::max<std::size_t>(1, kStepsPerThread / std::max<std::size_t>(cellsPerRow, 1));
    const int batch = static_cast<int>(std::min<std::size_t>(
        rowsPerThread * AvailableProcessors(), static_cast<std::size_t>(std::max(rows, 1))));

    const auto make = [&](int first) {
        auto made = std::make_unique<TBatch>();
        std::mutex partsMutex;
        ParallelFor(static_cast<std::size_t>(std::min(batch, rows - first)), rowsPerThread,
                    [&](std::size_t begin, std::size_t end) {
                        auto part = std::make_unique<TPart>();
                        part->Begin = first + static_cast<int>(begin);
                        part->End = first + static_cast<int>(end);
                        for (int row = part->Begin; row < part->End; ++row) {
                            try {
                                writeRow(row, part->Lines);
                            } catch (...) {
                                made->FirstError.Keep(static_cast<std::size_t>(row));
                                part->End = row;
                                break;
                            }
                        }
                        const std::lock_guard lock(partsMutex);
                        made->Parts.push_back(std::move(part));
                    });
        std::sort(made->Parts.begin(), made->Parts.end(),
                  [](const auto& a, const auto& b) { return a->Begin < b->Begin; });
        return made;
    };

    std::unique_ptr<TBatch> current = rows > 0 ? make(0) : nullptr;
    for (int first = 0; first < rows; first += batch) {
        const int next = first + batch;
        std::unique_ptr<TBatch> following;
        const auto makeNext = [&] { following = make(next); };
        // Ended before following goes, whatever happens. With no thread to spare, the next batch
        // is made after this one is appended.
        std::optional<TWorkAside> maker;
        if (next < rows && current->FirstError.Index() == TFirstError::kNone) {
            maker.emplace(std::ref(makeNext), TWorkAside::TFallback::AtWait);
        }
        // The parts up to the first failed row, and its error.
        const std::size_t failed = current->FirstError.Index();
        std::vector<double> progress;
        for (std::unique_ptr<TPart>& part : current->Parts) {
            if (static_cast<std::size_t>(part->Begin) > failed) break;
            document.AddLines(part->Lines);
            progress.clear();
            for (int row = part->Begin; row < part->End; ++row)
                progress.push_back(static_cast<double>(100 * row) / rows);
            if (!progress.empty()) console.PhaseProgress(progress);
            part.reset();
        }
        current->FirstError.Raise();
        if (next >= rows) break;
        if (maker) {
            maker->Wait();
        } else {
            following = make(next);
        }
        current = std::move(following);
    }
}

}  // namespace orbitrelle
