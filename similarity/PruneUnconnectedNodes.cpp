#include "similarity/PruneUnconnectedNodes.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ParallelFor.h"
#include "platform/TStringList.h"
#include "table/SimilarityEdge.h"

namespace orbitrelle {

namespace {

// One flag a node; bytes, not bits, so threads can set flags of different nodes side by side.
using TFlags = std::vector<unsigned char>;

// Cell (row, column) of a similarity table, read as the table's own GetValue by indices would.
double ReadSimilarity(const TZytoPrimitiveTable& table, TZytoCell* const* cells, int columns,
                      int row, int column) {
    if (column >= columns) return table.GetValue(row, column);  // raises the index error
    return ReadCellValue(table, cells, row, column);
}

// Flag i: row i has a similarity edge to another node.
// Cells are read in column order up to the first hit, so an empty cell raises exactly where a
// plain scan of the row would meet it; rows side by side, where the lowest range's error is the
// first in row order.
TFlags FindConnected(const TZytoPrimitiveTable& table, double threshold) {
    const int rows = table.GetRowCount();
    const int columns = table.GetColumnCount();
    TFlags connected(static_cast<std::size_t>(rows), 0);
    ParallelFor(connected.size(), kStepsPerThread / static_cast<std::size_t>(std::max(rows, 1)),
                [&](std::size_t begin, std::size_t end) {
                    for (int i = static_cast<int>(begin); i < static_cast<int>(end); ++i) {
                        TZytoCell* const* cells = table.RowCells(i);
                        for (int j = 0; j < rows; ++j) {
                            if (IsSimilarityEdge(i, j, threshold, [&] {
                                    return ReadSimilarity(table, cells, columns, i, j);
                                })) {
                                connected[static_cast<std::size_t>(i)] = 1;
                                break;
                            }
                        }
                    }
                });
    return connected;
}

// Index in sourceNames of each of names, -1 where the source data lacks the name.
std::vector<int> SourceIndices(const THashedStringList& names,
                               const THashedStringList& sourceNames) {
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(names.Count()));
    for (int k = 0; k < names.Count(); ++k) indices.push_back(sourceNames.IndexOf(names[k]));
    return indices;
}

// The source indices of the connected nodes that the source data names; the others have no
// values there and so save nobody.
std::vector<int> ConnectedSourceIndices(const TFlags& connected,
                                        const std::vector<int>& sourceIndices) {
    std::vector<int> result;
    for (std::size_t k = 0; k < connected.size(); ++k)
        if (connected[k] && sourceIndices[k] >= 0) result.push_back(sourceIndices[k]);
    return result;
}

// Flag u: the isolated user u has a value in the source data towards a connected item.
TFlags SavedUsers(const TZytoPrimitiveTable& sourceData, const TFlags& userConnected,
                  const std::vector<int>& userRows, const std::vector<int>& connectedItemColumns) {
    TFlags saved(userConnected.size(), 0);
    for (std::size_t u = 0; u < userConnected.size(); ++u) {
        if (userConnected[u] || userRows[u] < 0) continue;
        TZytoCell* const* cells = sourceData.RowCells(userRows[u]);
        for (int column : connectedItemColumns) {
            if (cells[column]->IsAvailable()) {
                saved[u] = 1;
                break;
            }
        }
    }
    return saved;
}

// Flag t: the isolated item t has a value in the source data from a connected user. Goes
// through the source rows in memory order, each once, checking the items not yet saved.
TFlags SavedItems(const TZytoPrimitiveTable& sourceData, const TFlags& itemConnected,
                  const std::vector<int>& itemColumns, const std::vector<int>& connectedUserRows) {
    TFlags saved(itemConnected.size(), 0);
    std::vector<std::size_t> pending;
    for (std::size_t t = 0; t < itemConnected.size(); ++t)
        if (!itemConnected[t] && itemColumns[t] >= 0) pending.push_back(t);
    for (int row : connectedUserRows) {
        if (pending.empty()) break;
        TZytoCell* const* cells = sourceData.RowCells(row);
        std::size_t kept = 0;
        for (std::size_t t : pending) {
            if (cells[itemColumns[t]]->IsAvailable())
                saved[t] = 1;
            else
                pending[kept++] = t;
        }
        pending.resize(kept);
    }
    return saved;
}

// The names of the rows that are neither connected nor saved, in row order.
void CollectRemoved(const THashedStringList& names, const TFlags& connected, const TFlags& saved,
                    TStringList& removed) {
    for (int k = 0; k < names.Count(); ++k) {
        const std::size_t flag = static_cast<std::size_t>(k);
        if (!connected[flag] && !saved[flag]) removed.Add(names[k]);
    }
}

}  // namespace

void PruneUnconnectedNodes(TZytoPrimitiveTable& users, TZytoPrimitiveTable& items,
                           const TZytoPrimitiveTable& sourceData, double threshold,
                           bool showIsolated) {
    const TFlags userConnected = FindConnected(users, threshold);
    const TFlags itemConnected = FindConnected(items, threshold);

    TFlags userSaved(userConnected.size(), 0);
    TFlags itemSaved(itemConnected.size(), 0);
    if (showIsolated) {
        const std::vector<int> userRows =
            SourceIndices(users.GetRowNames(), sourceData.GetRowNames());
        const std::vector<int> itemColumns =
            SourceIndices(items.GetRowNames(), sourceData.GetColumnNames());
        userSaved = SavedUsers(sourceData, userConnected, userRows,
                               ConnectedSourceIndices(itemConnected, itemColumns));
        itemSaved = SavedItems(sourceData, itemConnected, itemColumns,
                               ConnectedSourceIndices(userConnected, userRows));
    }

    // Every decision stands before the first deletion.
    TStringList removedUsers;
    TStringList removedItems;
    CollectRemoved(users.GetRowNames(), userConnected, userSaved, removedUsers);
    CollectRemoved(items.GetRowNames(), itemConnected, itemSaved, removedItems);
    users.DeleteRowsAndColumns(removedUsers);
    items.DeleteRowsAndColumns(removedItems);
}

}  // namespace orbitrelle
