// A top-K similarity list on any text, through the neighbour limit at a limit and threshold taken
// from its first two bytes: the reader raises only the system's errors, and rows it reads come
// out of the limit (or its error) symmetric, columns ascending, every value above the threshold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/ReadTopKList.h"
#include "platform/Exceptions.h"
#include "similarity/LimitListedNeighbours.h"
#include "similarity/TSimilarityLists.h"

namespace {

bool Sound(const orbitrelle::TSparseRows& rows, double threshold) {
    for (int r = 0; r < rows.Rows(); ++r) {
        std::int64_t last = -1;
        for (const orbitrelle::TSparseCell& cell : rows.Row(r)) {
            if (static_cast<std::int64_t>(cell.Column) <= last || !(cell.Value > threshold) ||
                static_cast<int>(cell.Column) == r || static_cast<int>(cell.Column) >= rows.Rows())
                return false;
            last = cell.Column;
            bool mirrored = false;
            for (const orbitrelle::TSparseCell& back : rows.Row(static_cast<int>(cell.Column)))
                mirrored =
                    mirrored || (static_cast<int>(back.Column) == r && back.Value == cell.Value);
            if (!mirrored) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int limit = data[0] % 8 - 1;
    const double threshold = (data[1] % 21 - 10) / 10.0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    orbitrelle::TIdList nodes;
    for (const char* id : {"U0", "U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8", "U9"})
        nodes.Add(id);
    try {
        const auto listed = orbitrelle::ReadTopKList(text, nodes, "user", "users.csv");
        const orbitrelle::TSimilarityLists lists(nodes.Count(), listed);
        for (const bool accept : {false, true}) {
            try {
                const orbitrelle::TSparseRows rows = orbitrelle::LimitListedNeighbours(
                    lists, limit, threshold, accept, [](int node) { return std::to_string(node); });
                if (!Sound(rows, threshold)) __builtin_trap();
            } catch (const orbitrelle::Exception&) {
                // Accepted, the lists always make a graph at a threshold of 0 or more; below it
                // lists that leave pairs out are refused (a matrix would make edges of them).
                if (accept && threshold >= 0) __builtin_trap();
            }
        }
    } catch (const orbitrelle::Exception&) {
    }
    return 0;
}
