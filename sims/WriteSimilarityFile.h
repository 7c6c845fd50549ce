#pragma once

#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/THashedStringList.h"
#include "sims/TSimilarityRows.h"

namespace orbitrelle {

// What a similarity file says about itself in its two first lines and its header's corner.
struct TSimilarityFrame {
    std::string_view Kind;    // "users" or "items"
    std::string_view Corner;  // "user" or "item"
    std::string_view Source;  // the source data file
};

// Writes a similarity file in the frame the main program reads: two lines that say what it
// is, the header (the corner, then the names), one line per name with its row of rows, two
// closing lines; every line ends in CR LF. The second line says how undefined similarities are
// written: as 0, or as empty cells (rows.Undefined()). Numbers as AppendNumber
// writes them with digits and separator. Rows are computed and written out side by side, a
// slab while the one before it is written; the progress figures go to the console. The file
// is not committed. Raises what the writer raises.
void WriteSimilarityFile(TFileWriter& writer, const TSimilarityRows& rows,
                         const THashedStringList& names, const TSimilarityFrame& frame, int digits,
                         char separator, TConsole& console);

}  // namespace orbitrelle
