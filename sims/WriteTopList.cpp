/*
 * Turns the neighbour lists of similarity rows into CSV text for a writer. WriteTopList has
 * TopNeighbours find every list before anything is written, then passes them to WriteTopLines,
 * which also serves callers that already hold lists. There the header goes out first, chunks of
 * entities are formatted in parallel, and the calling thread writes the results in order.
 */
#include "sims/WriteTopList.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "lists/TopListHeader.h"
#include "platform/ParallelFor.h"
#include "sims/FieldText.h"

namespace orbitrelle {

void WriteTopLines(TFileWriter& writer, const TTopLists& lists, const TStringList& names,
                   std::string_view corner, TMeasure measure, int digits, char separator) {
    writer.Write(
        TopListHeader(corner, {.Measure = std::string(MeasureName(measure)), .Digits = digits}) +
        "\r\n");
    // The lines of a few thousand entities at a time, side by side.
    constexpr int kChunk = 4096;
    const int count = static_cast<int>(lists.Starts.size()) - 1;
    // Rounded up, so a partial last chunk counts: 5000 entities give 9095 / 4096 = 2 chunks, the
    // second covering 4096 to 4999.
    const int chunks = (count + kChunk - 1) / kChunk;
    // One string per chunk, so parallel ranges share no output and need no lock.
    std::vector<std::string> pieces(static_cast<std::size_t>(chunks));
    ParallelFor(static_cast<std::size_t>(chunks), 1, [&](std::size_t begin, std::size_t end) {
        std::string entityText;
        char number[kMaxNumberText];
        for (std::size_t c = begin; c < end; ++c) {
            std::string& text = pieces[c];
            const int last = std::min(count, static_cast<int>(c + 1) * kChunk);
            for (int entity = static_cast<int>(c) * kChunk; entity < last; ++entity) {
                // The first name and its comma are built once per entity and reused for each
                // neighbour's line.
                entityText.clear();
                AppendListField(entityText, names[entity]);
                entityText += ',';
                for (const TNeighbour& neighbour : lists.Of(entity)) {
                    text += entityText;
                    AppendListField(text, names[neighbour.Index]);
                    text += ',';
                    text.append(number, AppendNumber(number, neighbour.Value, digits, separator));
                    text += "\r\n";
                }
            }
        }
    });
    // Chunk order is entity order, whichever range finished first.
    for (const std::string& piece : pieces) writer.Write(piece);
}

void WriteTopList(TFileWriter& writer, const TSimilarityRows& rows, const THashedStringList& names,
                  std::string_view corner, const TTopChoice& choice, int digits, char separator,
                  TConsole& console, int tileRows) {
    const TTopLists lists = TopNeighbours(
        rows, choice, [&](double percent) { console.PhaseProgress(percent); }, tileRows);
    WriteTopLines(writer, lists, names, corner, rows.Measure(), digits, separator);
    console.PhaseEnded();
}

}  // namespace orbitrelle
