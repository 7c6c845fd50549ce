#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Console.h"
#include "platform/ParallelFor.h"
#include "platform/TFirstError.h"
#include "platform/TStringList.h"

namespace orbitrelle {

// Appends the lines that writeRow(row, lines) appends to lines for the rows 0 .. rows - 1 to
// document, in row order, and shows the progress after each row as
// console.Progress(100 * row / rows). The rows are written side by side, each thread into a
// list of its own, a batch at a time so the lists held at once stay small. When a row raises an
// error, the document holds the rows before it, their progress is shown and the error is
// rethrown: what writing row after row leaves. cellsPerRow, what writing a row reads, sets the
// share of rows worth a thread.
template <typename WriteRow>
void WriteRowsInOrder(TStringList& document, int rows, std::size_t cellsPerRow, TConsole& console,
                      const WriteRow& writeRow) {
    struct TPart {
        int Begin = 0;
        int End = 0;  // the row that failed, or the end of the range
        TStringList Lines;
    };
    const std::size_t rowsPerThread =
        std::max<std::size_t>(1, kStepsPerThread / std::max<std::size_t>(cellsPerRow, 1));
    const int batch = static_cast<int>(std::min<std::size_t>(
        rowsPerThread * AvailableProcessors(), static_cast<std::size_t>(std::max(rows, 1))));

    for (int first = 0; first < rows; first += batch) {
        const int count = std::min(batch, rows - first);
        std::vector<std::unique_ptr<TPart>> parts;
        std::mutex partsMutex;
        TFirstError firstError;
        ParallelFor(static_cast<std::size_t>(count), rowsPerThread,
                    [&](std::size_t begin, std::size_t end) {
                        auto part = std::make_unique<TPart>();
                        part->Begin = first + static_cast<int>(begin);
                        part->End = first + static_cast<int>(end);
                        for (int row = part->Begin; row < part->End; ++row) {
                            try {
                                writeRow(row, part->Lines);
                            } catch (...) {
                                firstError.Keep(static_cast<std::size_t>(row));
                                part->End = row;
                                break;
                            }
                        }
                        const std::lock_guard lock(partsMutex);
                        parts.push_back(std::move(part));
                    });
        std::sort(parts.begin(), parts.end(),
                  [](const auto& a, const auto& b) { return a->Begin < b->Begin; });
        // The parts up to the first failed row, and its error.
        const std::size_t failed = firstError.Index();
        for (const std::unique_ptr<TPart>& part : parts) {
            if (static_cast<std::size_t>(part->Begin) > failed) break;
            document.AddStrings(part->Lines);
            for (int row = part->Begin; row < part->End; ++row)
                console.Progress(static_cast<double>(100 * row) / rows);
        }
        firstError.Raise();
    }
}

}  // namespace orbitrelle
