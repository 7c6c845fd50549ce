#include "graph/WriteEdgesWithin.h"

#include <string>
#include <vector>

#include "graph/AppendDecimal.h"
#include "graph/DrawnEdge.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"

namespace orbitrelle {

namespace {

// Whether no cell of the row off the diagonal exceeds the threshold; stops at the first that
// does, like the pruning's scan, so both read the same cells in the same order.
bool IsIsolated(const TZytoPrimitiveTable& table, int row, int n, double threshold) {
    TZytoCell* const* cells = table.RowCells(row);
    for (int j = 0; j < n; ++j) {
        if (j != row && ReadCellValue(table, cells, row, j) > threshold) return false;
    }
    return true;
}

void WriteSimilarityEdges(TStringList& document, const TZytoPrimitiveTable& table, int n,
                          double threshold, std::string_view prefix, std::string_view colour,
                          std::string_view lineStyle, TConsole& console) {
    const char separator = DecimalSeparator();
    std::string line;
    line.reserve(256);
    std::string label;
    for (int i = 0; i < n; ++i) {
        TZytoCell* const* cells = table.RowCells(i);
        for (int j = i + 1; j < n; ++j) {
            const double value = ReadCellValue(table, cells, i, j);
            if (!(value > threshold)) continue;  // equal to the threshold makes no edge
            label.clear();
            AppendFixed2(label, value, separator);
            line.clear();
            AppendDrawnEdge(line, prefix, i, prefix, j, label, lineStyle, colour);
            document.Add(line);
        }
        console.Progress(static_cast<double>(100 * i) / n);
    }
}

// Chains the components together: a breadth-first traversal along the edges above the
// threshold, and whenever it runs dry a joining edge from the node visited last to the next
// unvisited node after it (cyclically), where the traversal goes on.
void WriteJoiningEdges(TStringList& document, const TZytoPrimitiveTable& table, int n,
                       double threshold, std::string_view prefix, bool showIsolated) {
    // Flag arrays instead of list searches keep the traversal linear in the cells it reads.
    // A node is marked reached when it is queued, so the flag also covers the visited ones.
    std::vector<unsigned char> isolated(n, 0);
    std::vector<unsigned char> reached(n, 0);
    std::vector<int> queue;
    queue.reserve(n);
    std::size_t head = 0;
    int isolatedCount = 0;
    int visitedCount = 0;
    int last = -1;

    const auto enqueue = [&](int node) {
        queue.push_back(node);
        reached[node] = 1;
    };

    if (showIsolated) {
        for (int i = 0; i < n; ++i) {
            if (IsIsolated(table, i, n, threshold)) {
                isolated[i] = 1;
                ++isolatedCount;
            } else if (queue.empty()) {
                enqueue(i);
            }
        }
    } else if (n > 0) {
        enqueue(0);
    }

    std::string line;
    line.reserve(256);
    while (n > visitedCount + isolatedCount) {
        while (head < queue.size()) {
            const int c = queue[head++];
            TZytoCell* const* cells = table.RowCells(c);
            for (int j = 0; j < n; ++j) {
                if (j != c && !isolated[j] && ReadCellValue(table, cells, c, j) > threshold &&
                    !reached[j]) {
                    enqueue(j);
                }
            }
            ++visitedCount;
            last = c;
        }
        if (n <= visitedCount + isolatedCount) break;

        // The queue is empty here, so reached means visited; last is visited itself.
        int k = last;
        do {
            k = k + 1 == n ? 0 : k + 1;
        } while (isolated[k] || reached[k]);

        line.clear();
        line += "    <edge source=\"";
        line += prefix;
        AppendDecimal(line, last);
        line += "\" target=\"";
        line += prefix;
        AppendDecimal(line, k);
        line +=
            "\"><label></label><style><line linewidth=\"0\" linestyle=\"dotted\" "
            "colour=\"white\" /></style></edge>";
        document.Add(line);
        enqueue(k);
    }
}

}  // namespace

void WriteEdgesWithin(TStringList& document, const TZytoPrimitiveTable& table, double threshold,
                      std::string_view prefix, std::string_view colour, std::string_view lineStyle,
                      bool showIsolated, TConsole& console) {
    const int n = table.GetRowCount();
    // Rows are read through their cell arrays up to column n - 1, so a narrower table would be
    // read out of bounds; refuse any table that is not square before anything is written.
    if (table.GetColumnCount() != n) {
        throw Exception("The similarity table is not square: " + std::to_string(n) + " rows, " +
                        std::to_string(table.GetColumnCount()) + " columns.");
    }
    WriteSimilarityEdges(document, table, n, threshold, prefix, colour, lineStyle, console);
    WriteJoiningEdges(document, table, n, threshold, prefix, showIsolated);
    console.FinalProgress();
    document.Add("");
    console.Write("\n");
}

}  // namespace orbitrelle
