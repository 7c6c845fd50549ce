#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// How each kind of edge is drawn, in the pictures and on the page: one home for both, the page
// getting these in its payload (AppendPagePayload's edgeLooks).

// The legend's and the panel's name of a drawn kind: "similar users", "similar items", "user and
// item", "other edges".
std::string_view EdgeLegendName(EdgeKind kind);

// The user-item edges' colour, the same in the pictures and on the page.
inline constexpr std::string_view kUserItemEdgeColour = "#8f959e";
// The page's colour of a drawn kind when it colours nodes by kind (by group, its similarity edges
// take their nodes' colour): users' similarity edges red, items' blue, the rest as user-item
// edges.
std::string_view PageEdgeColour(EdgeKind kind);

// Similarity edges are drawn wider while their kind has at most this many: wide lines cost
// several times what hairlines do in a software renderer.
inline constexpr std::size_t kWideEdgesUpTo = 4000;

// The layer a kind is drawn in, from the bottom: the many user-item edges first, then other
// edges, the similarity edges on top. Within a layer the pictures keep the document's order;
// the page draws its layers in kPageDrawOrder.
int EdgeLayer(EdgeKind kind);
inline constexpr std::array kPageDrawOrder = {EdgeKind::UserItem, EdgeKind::Other,
                                              EdgeKind::AmongItems, EdgeKind::AmongUsers};

// The more edges of a kind, the fainter each, so that where many meet reads darker rather than
// solid: the opacity kFadeScale / sqrt(edges of the kind), within a kind's bounds, which differ
// between the pictures and the page's WebGL layer.
inline constexpr double kFadeScale = 30;
struct TFadeBounds {
    double Least;
    double Most;
};
inline constexpr TFadeBounds kPictureSimilarityFade = {0.15, 0.8};
inline constexpr TFadeBounds kPictureUserItemFade = {0.03, 0.35};
// Other edges in the pictures are not faded.
inline constexpr double kPictureOtherOpacity = 0.8;
inline constexpr TFadeBounds kPageSimilarityFade = {0.2, 0.7};
inline constexpr TFadeBounds kPageOtherFade = {0.025, 0.35};

// The opacity of each of count edges of a kind within bounds.
double FadedOpacity(std::size_t count, TFadeBounds bounds);

}  // namespace orbitrelle
