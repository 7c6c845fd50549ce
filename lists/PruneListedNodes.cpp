/*
 * Decides which users and items stay in a graph and rewrites sparse rows to the numbering of those
 * that stay. One byte flag per node links the steps: PruneListedNodes sets the flags from the rows
 * and, on request, from the ratings, and Keep turns them into numbers in both directions. KeptRows
 * needs the TKeptNodes made for the same kind of node as its rows.
 */
#include "lists/PruneListedNodes.h"

#include <cstddef>

namespace orbitrelle {

namespace {

// Flags {1, 0, 1} give NodeOf {0, -1, 1} and Kept {0, 2}: Kept ascends, so the nodes keep their
// relative order.
TKeptNodes Keep(const std::vector<unsigned char>& stays) {
    TKeptNodes kept;
    kept.NodeOf.assign(stays.size(), -1);
    for (std::size_t k = 0; k < stays.size(); ++k) {
        if (!stays[k]) continue;
        kept.NodeOf[k] = static_cast<int>(kept.Kept.size());
        kept.Kept.push_back(static_cast<int>(k));
    }
    return kept;
}

std::vector<unsigned char> Connected(const TSparseRows& rows) {
    std::vector<unsigned char> connected(static_cast<std::size_t>(rows.Rows()), 0);
    for (int r = 0; r < rows.Rows(); ++r)
        connected[static_cast<std::size_t>(r)] = !rows.Row(r).empty();
    return connected;
}

}  // namespace

TKeptUsersAndItems PruneListedNodes(const TSparseRows& users, const TSparseRows& items,
                                    const TRatingList& ratings, bool showIsolated) {
    const std::vector<unsigned char> userConnected = Connected(users);
    const std::vector<unsigned char> itemConnected = Connected(items);
    std::vector<unsigned char> userStays = userConnected;
    std::vector<unsigned char> itemStays = itemConnected;
    if (showIsolated) {
        // Decided on the connected flags alone, so a node saved here saves nobody.
        const TCompressedRows& byUser = ratings.ByUser();
        for (int u = 0; u < byUser.Rows(); ++u) {
            const bool connected = userConnected[static_cast<std::size_t>(u)];
            for (const int k : byUser.IndicesOf(u)) {
                const auto item = static_cast<std::size_t>(k);
                if (itemConnected[item]) userStays[static_cast<std::size_t>(u)] = 1;
                if (connected) itemStays[item] = 1;
            }
        }
    }
    return {Keep(userStays), Keep(itemStays)};
}

TSparseRows KeptRows(const TSparseRows& rows, const TKeptNodes& kept) {
    TSparseRows result;
    result.Starts.reserve(kept.Kept.size() + 1);
    for (const int node : kept.Kept) {
        for (const TSparseCell& cell : rows.Row(node))
            result.Cells.push_back(
                {static_cast<std::uint32_t>(kept.NodeOf[cell.Column]), cell.Value});
        // Ends the row even when it got no cell, as for a node kept through showIsolated, so that
        // row n of the result remains node Kept[n].
        result.EndRow();
    }
    return result;
}

}  // namespace orbitrelle
