#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// A picture of a laid-out graph in pixels, which the SVG and the PNG writers both draw, so that
// the two show the same thing: the drawing on the left, at most 96 dpi of the placement's points,
// and a legend on the right, the whole at most kMostPicturePixels a side (so that viewers and
// image tools open it), the drawing within kMostDrawingPixels of it.
inline constexpr double kMostPicturePixels = 3600;
inline constexpr double kLegendWidth = 250;
inline constexpr double kPictureMargin = 16;
inline constexpr double kMostDrawingPixels = kMostPicturePixels - kLegendWidth - 2 * kPictureMargin;
inline constexpr double kLabelFontPixels = 11;
// Longer labels are cut, with an ellipsis, where the picture shows them.
inline constexpr std::size_t kMostLabelCharacters = 32;

// None marks a legend heading, Blank a legend row without a swatch.
enum class SceneShape { Circle, Square, Line, None, Blank };

struct TSceneEdge {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::size_t Edge = 0;  // into the graph's edges
    std::string_view Colour{};
    std::string_view Dashes{};  // SVG's stroke-dasharray, empty for a solid line
    double Width = 1;
    EdgeKind Kind = EdgeKind::Other;
};

struct TSceneNode {
    double X = 0, Y = 0;
    double Radius = 0;  // of the circle, or half the side of the square
    std::string_view Fill{};
    SceneShape Shape = SceneShape::Circle;
};

// A label whose text starts at X, its middle on Y.
struct TSceneLabel {
    double X = 0, Y = 0;
    std::size_t Node = 0;
    std::string Text{};
};

// A line of the legend: a swatch in Colour (none for a heading) and the text after it.
struct TLegendRow {
    double Y = 0;
    SceneShape Swatch = SceneShape::None;
    std::string_view Colour{};
    std::string Text{};
};

struct TPictureScene {
    double Width = 0;
    double Height = 0;
    double LegendX = 0;             // the legend's left edge
    std::vector<TSceneEdge> Edges;  // by kind: user-item edges first, similarity edges last
    std::vector<TSceneNode> Nodes;  // node i of the graph
    // The order the nodes are drawn in, the same in both pictures: runs of nodes of one kind in
    // graph order, each run's nodes by fill colour, so that the SVG gives a colour once a run.
    std::vector<std::size_t> DrawOrder;
    std::vector<TSceneLabel> Labels;
    std::vector<TLegendRow> Legend;
    std::array<double, 5> Opacity{};  // of the edges, by EdgeKind
};

// Every node of the picture graph (PictureOf) at its place: users as circles, items as squares,
// in their fill colour, outlined; sized by the edges drawn at them, within what the space a node
// has allows. Every edge but the joining ones: similarity edges within a group in the group's
// colour, others in grey, user-item edges grey, others in their own colours and widths; the more
// edges of a kind, the fainter each. A label beside a node wherever it fits (on the drawing, over
// no other label nor node), the largest nodes first, at kLabelFontPixels. The legend names the
// graph, says how many users and items there are in which shape and what a node's size tells,
// each group of similar users and items with a colour of its own (GroupNumbers::Coloured) by its
// number, in its colour, with its size, the smaller groups together, the nodes in no group and
// where they stand, the edges
// drawn of each kind, the weaker similarity edges left out of the graph (LeftOutEdges) and the
// user-item edges the picture leaves out (LeftOutUserItemEdges). Costs
// time linear in the nodes and edges. REQUIRES: placement.Boxes holds a box for every node.
// mostPixels, when less than kMostPicturePixels, makes a smaller picture (a preview): the
// drawing and its nodes scaled down to fit it a side, fewer labels, the legend as it is (so
// taller than mostPixels where the legend is).
TPictureScene SceneOf(const ViewGraph& picture, const GraphPlacement& placement,
                      double mostPixels = kMostPicturePixels);

// n with a comma between thousands: "1,234,567".
std::string WithThousands(std::size_t n);

}  // namespace orbitrelle
