/*
 * Turns an edge's kind into its legend name, page colour and layer, and the number of edges into
 * an opacity. The switches have no default, so a compiler that checks enum switches can point out
 * a kind they leave out.
 */
#include "view/looks/EdgeLooks.h"

#include <algorithm>
#include <cmath>

namespace orbitrelle {

std::string_view EdgeLegendName(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::AmongUsers:
            return "similar users";
        case EdgeKind::AmongItems:
            return "similar items";
        case EdgeKind::UserItem:
            return "user and item";
        case EdgeKind::Joining:
        case EdgeKind::Other:
            break;
    }
    return "other edges";
}

std::string_view PageEdgeColour(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::AmongUsers:
            return "#d6336c";
        case EdgeKind::AmongItems:
            return "#2f66d0";
        case EdgeKind::UserItem:
        case EdgeKind::Joining:
        case EdgeKind::Other:
            break;
    }
    return kUserItemEdgeColour;
}

int EdgeLayer(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::UserItem:
            return 0;
        case EdgeKind::Other:
            return 1;
        // Joining edges share the top layer with the similarity edges, though their name and
        // colour are those of the other edges.
        case EdgeKind::AmongUsers:
        case EdgeKind::AmongItems:
        case EdgeKind::Joining:
            break;
    }
    return 2;
}

// A count of 0 is taken as 1, so nothing is divided by zero. Within 0.15 to 0.8, 10,000 edges give
// 30 / 100 = 0.3, while 100 give 3, cut to 0.8.
double FadedOpacity(std::size_t count, TFadeBounds bounds) {
    return std::clamp(kFadeScale / std::sqrt(std::max<double>(static_cast<double>(count), 1)),
                      bounds.Least, bounds.Most);
}

}  // namespace orbitrelle
