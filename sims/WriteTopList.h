#pragma once

#include <optional>
#include <string_view>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/THashedStringList.h"
#include "sims/TSimilarityRows.h"

namespace orbitrelle {

// What a top list holds of each entity's similarities: its Top best, and with Above only
// those greater than it.
struct TTopChoice {
    int Top = 1;
    std::optional<double> Above;
};

// Writes the top list of rows: the header "corner,neighbour,similarity", then for every entity
// in order its Top most similar other entities, one line "a,b,similarity" each, by falling
// similarity and among equal ones in entity order. Only defined similarities are listed (rows
// must make undefined ones NaN: TUndefined::Empty), so an entity's list is shorter than Top
// only where fewer are defined (above Above). Names as AppendListField, numbers as
// AppendNumber writes them with digits and separator; lines end in CR LF. The values are those
// of the whole matrix, bit for bit, since they are its columns. Memory grows with Top x entities
// and a column of the matrix a processor, never with entities squared; the columns are
// computed side by side, each processor taking the next few as it is free, and the progress
// figures go to the console. The file is not committed. Raises what the writer raises.
// tileRows: the rows of the matrix computed at once (the default fits a processor's cache;
// tests make it small).
inline constexpr int kTopTileRows = 4096;
void WriteTopList(TFileWriter& writer, const TSimilarityRows& rows, const THashedStringList& names,
                  std::string_view corner, const TTopChoice& choice, int digits, char separator,
                  TConsole& console, int tileRows = kTopTileRows);

}  // namespace orbitrelle
