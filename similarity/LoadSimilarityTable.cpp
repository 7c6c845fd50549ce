#include "similarity/LoadSimilarityTable.h"

#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/TStringList.h"
#include "similarity/ApplyNeighbourLimit.h"
#include "similarity/CheckSimilarityTable.h"

namespace orbitrelle {

namespace {

// Lines dropped unread at each end of the file.
constexpr int kFrameLines = 2;

std::string LinesText(int count) {
    return count == 1 ? "1 line" : std::to_string(count) + " lines";
}

// The table of the file's lines between the frame lines. The lines are freed on return, before
// the table is worked on, so a large file is not held twice.
std::unique_ptr<TZytoPrimitiveTable> ReadTable(const std::string& fileName) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    const int count = lines.Count();
    if (count < 2 * kFrameLines) {
        // The index is the one that deleting the frame lines one by one would refuse first.
        throw EStringListError("The file has " + LinesText(count) +
                                   ", but a similarity file needs at least four: two before "
                                   "the matrix and two after it.",
                               count < kFrameLines ? 0 : -1);
    }
    for (int k = 0; k < kFrameLines; ++k) lines.Delete(0);
    for (int k = 0; k < kFrameLines; ++k) lines.Delete(lines.Count() - 1);
    try {
        return std::make_unique<TZytoPrimitiveTable>(lines);
    } catch (Exception& e) {
        // The table counts from its header line; a user counts from the top of the file.
        if (e.Context().Line > 0) e.Context().Line += kFrameLines;
        throw;
    }
}

}  // namespace

std::unique_ptr<TZytoPrimitiveTable> PrepareSimilarityTable(
    std::unique_ptr<TZytoPrimitiveTable> table, const std::string& fileName, int neighbourLimit) {
    try {
        table->SetFileName(fileName);
        CheckSimilarityTable(*table);
        ApplyNeighbourLimit(*table, neighbourLimit);
        return table;
    } catch (Exception& e) {
        e.Context().File = fileName;
        throw;
    }
}

std::unique_ptr<TZytoPrimitiveTable> LoadSimilarityTable(const std::string& fileName,
                                                         int neighbourLimit) {
    std::unique_ptr<TZytoPrimitiveTable> table;
    try {
        table = ReadTable(fileName);
    } catch (Exception& e) {
        e.Context().File = fileName;
        throw;
    }
    return PrepareSimilarityTable(std::move(table), fileName, neighbourLimit);
}

}  // namespace orbitrelle
