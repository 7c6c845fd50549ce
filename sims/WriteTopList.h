#pragma once

#include <string_view>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/THashedStringList.h"
#include "sims/TSimilarityRows.h"
#include "sims/TopNeighbours.h"

namespace orbitrelle {

// Writes the lists: the header TopListHeader(corner, the measure and digits), then for every
// entity in order the lines "a,b,similarity" of its list, names as AppendListField, numbers as
// AppendNumber writes them with digits and separator, lines ending in CR LF. The file is not
// committed. Raises what the writer raises.
void WriteTopLines(TFileWriter& writer, const TTopLists& lists, const TStringList& names,
                   std::string_view corner, TMeasure measure, int digits, char separator);

// Writes the top list of rows: the header TopListHeader(corner, the measure and digits), then for
// every entity in order its Top most similar other entities, one line "a,b,similarity" each, by
// falling similarity and among equal ones in entity order. Only defined similarities are listed
// (rows must make undefined ones NaN: TUndefined::Empty), so an entity's list is shorter than Top
// only where fewer are defined (above Above). Names as AppendListField, numbers as AppendNumber
// writes them with digits and separator; lines end in CR LF. The values are those of the whole
// matrix, bit for bit; they are found by TopNeighbours (tileRows for it), whose progress figures go
// to the console. The file is not committed. Raises what the writer raises.
void WriteTopList(TFileWriter& writer, const TSimilarityRows& rows, const THashedStringList& names,
                  std::string_view corner, const TTopChoice& choice, int digits, char separator,
                  TConsole& console, int tileRows = kTopTileRows);

}  // namespace orbitrelle
