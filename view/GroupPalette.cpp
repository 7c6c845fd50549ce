/*
 * Picks a group's colour by kind, testing for a negative group first because the cast to size_t
 * would turn -1 into a huge number.
 */
#include "view/GroupPalette.h"

namespace orbitrelle {

std::string_view GroupColour(NodeKind kind, int group) {
    if (group < 0) return kNoGroupColour;
    const bool user = kind == NodeKind::User;
    if (static_cast<std::size_t>(group) >= kGroupHues) {
        return user ? kSmallerUserGroupsColour : kSmallerItemGroupsColour;
    }
    return (user ? kUserGroupColours : kItemGroupColours)[static_cast<std::size_t>(group)];
}

}  // namespace orbitrelle
