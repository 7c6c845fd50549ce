#include "sims/WriteSimilarityFile.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ParallelFor.h"
#include "platform/TWorkAside.h"
#include "sims/FieldText.h"

namespace orbitrelle {

namespace {

constexpr int kBlockRows = TSimilarityRows::kBlockRows;
// About this much text is made side by side before it is handed to the writer.
constexpr std::size_t kSlabBytes = std::size_t{48} << 20;
// The bytes of a cell as the shortest text of a similarity is mostly long: a comma and 18 to 20
// characters.
constexpr std::size_t kTypicalCellBytes = 20;

// A line of the frame: control characters of a path (a line break would shift every line
// after it) become "?".
std::string FrameLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32) c = '?';
    }
    return text + "\r\n";
}

// The lines of rows begin .. end - 1.
std::string RowLines(const TSimilarityRows& rows, const THashedStringList& names, int begin,
                     int end, int digits, char separator, TSimilarityRows::TScratch& scratch,
                     Eigen::MatrixXd& block) {
    const auto width = static_cast<std::size_t>(rows.Count());
    std::string text;
    text.reserve(static_cast<std::size_t>(end - begin) * (width * kTypicalCellBytes + 16));
    // Each line is made in a buffer of the longest a line of numbers can be, sized once, and
    // then appended: growing the text by that much for every line would clear it each time.
    std::string numbers(width * (kMaxNumberText + 1) + 2, '\0');
    for (int first = begin; first < end; first += kBlockRows) {
        const int count = std::min(kBlockRows, end - first);
        rows.Compute(first, count, scratch, block);
        for (int j = 0; j < count; ++j) {
            AppendName(text, names[first + j]);
            char* const start = numbers.data();
            char* out = start;
            const double* column = block.col(j).data();
            for (std::size_t i = 0; i < width; ++i) {
                *out++ = ',';
                out = AppendNumber(out, column[i], digits, separator);
            }
            *out++ = '\r';
            *out++ = '\n';
            text.append(start, static_cast<std::size_t>(out - start));
        }
    }
    return text;
}

}  // namespace

void WriteSimilarityFile(TFileWriter& writer, const TSimilarityRows& rows,
                         const THashedStringList& names, const TSimilarityFrame& frame, int digits,
                         char separator, TConsole& console) {
    std::string head =
        FrameLine(std::string(frame.Kind) + "' similarities by " +
                  std::string(MeasureName(rows.Measure())) + ", from " + std::string(frame.Source));
    head +=
        FrameLine(rows.Undefined() == TUndefined::Zero ? "(no similarity defined: 0)"
                                                       : "(an empty cell: no similarity defined)");
    head += frame.Corner;
    for (int k = 0; k < names.Count(); ++k) {
        head += ',';
        AppendName(head, names[k]);
    }
    head += "\r\n";
    writer.Write(head);

    const int count = rows.Count();
    const unsigned processors = AvailableProcessors();
    // A slab gives every processor a few blocks and makes some kSlabBytes of text.
    const std::size_t lineBytes = static_cast<std::size_t>(count) * kTypicalCellBytes + 1;
    const int slabRows = static_cast<int>(std::max<std::size_t>(
        std::size_t{processors} * kBlockRows, kSlabBytes / lineBytes / kBlockRows * kBlockRows));
    // A thread is worth its start for some kStepsPerThread cells.
    const std::size_t blocksPerThread = std::max<std::size_t>(
        1, kStepsPerThread / (static_cast<std::size_t>(count) * kBlockRows + 1));
    std::optional<TWorkAside> writing;
    const auto waitForWriting = [&] {
        if (writing) writing->Wait();
        writing.reset();
    };
    for (int begin = 0; begin < count; begin += slabRows) {
        const int end = std::min(count, begin + slabRows);
        const auto blocks = static_cast<std::size_t>((end - begin + kBlockRows - 1) / kBlockRows);
        auto pieces = std::make_shared<std::vector<std::string>>(blocks);
        ParallelFor(blocks, blocksPerThread, [&](std::size_t first, std::size_t last) {
            TSimilarityRows::TScratch scratch;
            Eigen::MatrixXd block;
            const int from = begin + static_cast<int>(first) * kBlockRows;
            const int to = std::min(end, begin + static_cast<int>(last) * kBlockRows);
            (*pieces)[first] = RowLines(rows, names, from, to, digits, separator, scratch, block);
        });
        waitForWriting();
        // No thread to spare: the slab is written before the next one is made.
        writing.emplace(
            [&writer, pieces] {
                for (const std::string& piece : *pieces) writer.Write(piece);
            },
            TWorkAside::TFallback::Now);
        if (end < count) console.PhaseProgress(100.0 * end / count);
    }
    waitForWriting();
    console.PhaseEnded();
    writer.Write(FrameLine("end of the " + std::string(frame.Kind) + "' similarities"));
    writer.Write("\r\n");
}

}  // namespace orbitrelle
