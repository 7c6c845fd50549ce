/*
 * Sorts nodes by name prefix, sorts edges by line width and the kinds of their ends, and gives
 * each kind its fixed output name.
 */
#include "view/ViewGraph.h"

namespace orbitrelle {

NodeKind NodeKindOfName(std::string_view name) {
    if (name.starts_with("row_")) return NodeKind::User;
    if (name.starts_with("column_")) return NodeKind::Item;
    return NodeKind::Other;
}

EdgeKind EdgeKindOf(double lineWidth, NodeKind source, NodeKind target) {
    // Tested before the ends, so a width of 0 between two users gives Joining, not AmongUsers; a
    // width of 0.04 does not count as joining.
    if (lineWidth == 0) return EdgeKind::Joining;
    if (source == NodeKind::User && target == NodeKind::User) return EdgeKind::AmongUsers;
    if (source == NodeKind::Item && target == NodeKind::Item) return EdgeKind::AmongItems;
    if ((source == NodeKind::User && target == NodeKind::Item) ||
        (source == NodeKind::Item && target == NodeKind::User)) {
        return EdgeKind::UserItem;
    }
    // Any edge with an end of kind Other lands here, unless its width is 0.
    return EdgeKind::Other;
}

std::string_view NodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::User:
            return "user";
        case NodeKind::Item:
            return "item";
        case NodeKind::Other:
            break;
    }
    // Also reached by a value outside the enumerators, so a name always comes back.
    return "other";
}

std::string_view EdgeKindName(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::AmongUsers:
            return "among-users";
        case EdgeKind::AmongItems:
            return "among-items";
        case EdgeKind::UserItem:
            return "user-item";
        case EdgeKind::Joining:
            return "joining";
        case EdgeKind::Other:
            break;
    }
    return "other";
}

}  // namespace orbitrelle
