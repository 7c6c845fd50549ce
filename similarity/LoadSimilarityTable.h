#pragma once

#include <memory>
#include <string>

#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {

// Reads a similarity file: drops its first two and last two lines, builds the table from the
// rest, checks that it is square with column k bearing row k's name (CheckSimilarityTable), and
// applies the neighbour limit (ApplyNeighbourLimit). The caller owns the result, which bears
// fileName as its file name.
// Raises EFOpenError for a file that cannot be read, EStringListError for one of fewer than
// four lines, the table's construction errors, the check's error, and the limit's errors; each
// carries the file name in its context.
std::unique_ptr<TZytoPrimitiveTable> LoadSimilarityTable(const std::string& fileName,
                                                         int neighbourLimit);

// What LoadSimilarityTable does to the table it read, for a table made otherwise (a host's
// matrix): names it fileName, checks it and applies the neighbour limit; the errors as there.
std::unique_ptr<TZytoPrimitiveTable> PrepareSimilarityTable(
    std::unique_ptr<TZytoPrimitiveTable> table, const std::string& fileName, int neighbourLimit);

}  // namespace orbitrelle
