/*
 * Picks a node's colour by the rank of its group within its own kind, counted from 0.
 */
#include "view/looks/GroupPalette.h"

namespace orbitrelle {

std::string_view GroupColour(const GroupNumbers& numbers, NodeKind kind, int group) {
    const int rank = numbers.RankOf(kind, group);
    if (rank < 0 || kind == NodeKind::Other) return kNoGroupColour;
    const bool user = kind == NodeKind::User;
    if (rank >= numbers.Coloured[GroupNumbers::Side(kind)]) {
        return user ? kSmallerUserGroupsColour : kSmallerItemGroupsColour;
    }
    // Stays inside the array only while Coloured is at most kGroupHues.
    return (user ? kUserGroupColours : kItemGroupColours)[static_cast<std::size_t>(rank)];
}

}  // namespace orbitrelle
