/*
 * Turns a graph and its placement into shapes, lines, labels and legend rows in pixels. SceneOf
 * fixes the scale first, then the nodes, whose radius depends on the edges drawn, then the edges,
 * which copy their ends from the finished nodes. PlaceLabels follows while scene.Height is still
 * that of the drawing alone; AddLegend comes last, as it counts the scene's edges and may raise
 * the height. Colours are views, a node's fill into the picture's own string, so the picture must
 * outlive the scene.
 */
#include "view/drawing/PictureScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "view/looks/EdgeLooks.h"
#include "view/looks/GroupPalette.h"

namespace orbitrelle {

namespace {

// There are 96 pixels and 72 points to the inch, so a point is 4/3 of a pixel. SceneOf takes this
// as its largest scale: a small graph is not blown up to fill the picture.
constexpr double kPixelsPerPoint = 96.0 / 72;
constexpr double kMargin = kPictureMargin;
constexpr double kLegendRow = 18;
constexpr std::string_view kOtherEdgeColour = "#000000";
constexpr std::string_view kSimilarityEdgeColour = "#9aa0a8";
constexpr std::string_view kSwatchColour = "#6b7280";

// A sans-serif font's characters are on average about 0.6 of its size wide: the picture keeps
// that much room for a label, whichever renderer draws it.
double TextWidth(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 character (those not of the form 10xxxxxx), so
    // an accented letter of two bytes counts once. Four characters come to 2.4 font sizes.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return 0.6 * kLabelFontPixels * static_cast<double>(characters);
}

// Steps over a lead byte and then its continuation bytes, so the cut never splits a UTF-8
// character. The ellipsis is added only when something was cut, which makes a shortened label one
// character longer than kMostLabelCharacters.
std::string ShortLabel(std::string_view label) {
    std::size_t at = 0;
    std::size_t characters = 0;
    while (at < label.size() && characters < kMostLabelCharacters) {
        ++at;
        while (at < label.size() && (static_cast<unsigned char>(label[at]) & 0xC0) == 0x80) ++at;
        ++characters;
    }
    std::string text(label.substr(0, at));
    if (at < label.size()) text += "\xE2\x80\xA6";
    return text;
}

// Gives the lengths of dash and gap; any other style, an empty one included, gives no pattern.
std::string_view DashesOf(std::string_view lineStyle) {
    if (lineStyle == "dotted") return "1 3";
    if (lineStyle == "dashed") return "5 3";
    return {};
}

bool IsSimilarity(EdgeKind kind) {
    return kind == EdgeKind::AmongUsers || kind == EdgeKind::AmongItems;
}

// Boxes of the drawing in cells of a grid, so that a label asks only its neighbourhood what it
// would cover. Nodes go in once, in one pass (offsets per cell, then the members); labels as
// they are placed.
class TPlacedBoxes {
  public:
    struct TBox {
        double X0, Y0, X1, Y1;
        std::size_t Owner;  // the node, or kNone for a label
    };
    static constexpr std::size_t kNone = SIZE_MAX;

    // Keeps a reference to nodes, so the vector must outlive this object and stay unchanged. The
    // extra column and row give a box at the far border a cell of its own, and leave at least one
    // cell in an empty drawing.
    TPlacedBoxes(double width, double height, const std::vector<TBox>& nodes)
        : FColumns(static_cast<std::size_t>(width / kCell) + 1),
          FRows(static_cast<std::size_t>(height / kCell) + 1),
          FNodes(nodes),
          FLabels(FColumns * FRows) {
        // Counts go one place up, so that after the running sum counts[cell] is where a cell's
        // members start and counts[cell + 1] where they end. Cells with 2, 0 and 1 members give 0,
        // 2, 0, 1 and then 0, 2, 2, 3.
        std::vector<std::uint32_t> counts(FColumns * FRows + 1, 0);
        for (const TBox& box : FNodes) Visit(box, [&](std::size_t cell) { ++counts[cell + 1]; });
        std::partial_sum(counts.begin(), counts.end(), counts.begin());
        // Copied before the loop below uses counts as write positions, which moves each start on
        // to the end of its cell.
        FStarts = counts;
        FMembers.resize(counts.back());
        for (std::uint32_t i = 0; i < FNodes.size(); ++i) {
            Visit(FNodes[i], [&](std::size_t cell) { FMembers[counts[cell]++] = i; });
        }
    }

    // Passes over the owner's own node, but no label. Visit cannot be stopped early, so once
    // something overlaps the flag merely skips the comparisons in the remaining cells.
    bool Free(const TBox& box, std::size_t owner) const {
        bool free = true;
        Visit(box, [&](std::size_t cell) {
            for (std::uint32_t at = FStarts[cell]; free && at < FStarts[cell + 1]; ++at) {
                const std::uint32_t node = FMembers[at];
                if (node != owner && Overlap(box, FNodes[node])) free = false;
            }
            for (const TBox& label : FLabels[cell]) {
                if (free && Overlap(box, label)) free = false;
            }
        });
        return free;
    }

    // Files the label under every cell it touches, so that a later Free meets it from whichever of
    // them it looks in.
    void Take(const TBox& box) {
        Visit(box, [&](std::size_t cell) { FLabels[cell].push_back(box); });
    }

  private:
    static constexpr double kCell = 32;

    // The comparisons are strict: boxes that only share a border do not overlap.
    static bool Overlap(const TBox& a, const TBox& b) {
        return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
    }

    template <typename Each>
    void Visit(const TBox& box, Each&& each) const {
        // Values below 0 go to the first cell and values past the end to the last, so a box that
        // juts out is still filed at the border. The maximum is taken before the cast, because
        // casting a negative double to an unsigned type is undefined. With cells of 32, a box from
        // 30 to 70 covers cells 0 to 2.
        const auto clamp = [](double v, std::size_t count) {
            return std::min(static_cast<std::size_t>(std::max(v / kCell, 0.0)), count - 1);
        };
        for (std::size_t r = clamp(box.Y0, FRows); r <= clamp(box.Y1, FRows); ++r) {
            for (std::size_t c = clamp(box.X0, FColumns); c <= clamp(box.X1, FColumns); ++c) {
                each(r * FColumns + c);
            }
        }
    }

    std::size_t FColumns;
    std::size_t FRows;
    const std::vector<TBox>& FNodes;
    std::vector<std::uint32_t> FStarts;
    std::vector<std::uint32_t> FMembers;
    std::vector<std::vector<TBox>> FLabels;
};

// Greedy: each label takes the first free place of its two and is never moved again, and a label
// that fits on neither side is left out. Larger nodes choose first, so under crowding it is their
// labels that survive.
void PlaceLabels(const ViewGraph& picture, TPictureScene& scene, double drawingWidth) {
    std::vector<TPlacedBoxes::TBox> nodes;
    nodes.reserve(scene.Nodes.size());
    for (std::size_t i = 0; i < scene.Nodes.size(); ++i) {
        const TSceneNode& node = scene.Nodes[i];
        nodes.push_back({node.X - node.Radius, node.Y - node.Radius, node.X + node.Radius,
                         node.Y + node.Radius, i});
    }
    TPlacedBoxes placed(drawingWidth, scene.Height, nodes);
    std::vector<std::size_t> order(scene.Nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that nodes of equal radius keep the graph's order and the same input gives the
    // same labels.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return scene.Nodes[a].Radius > scene.Nodes[b].Radius;
    });
    const double half = kLabelFontPixels * 0.7;
    for (const std::size_t i : order) {
        if (picture.Nodes[i].Label.empty()) continue;
        std::string text = ShortLabel(picture.Nodes[i].Label);
        const double width = TextWidth(text);
        const TSceneNode& node = scene.Nodes[i];
        // Right of the node, else left of it.
        for (const double left : {node.X + node.Radius + 3, node.X - node.Radius - 3 - width}) {
            // The box is a pixel wider than the text on either side, so neighbouring labels do not
            // touch. It must lie wholly within the drawing, which also keeps labels out of the
            // legend to its right.
            const TPlacedBoxes::TBox box{left - 1, node.Y - half, left + width + 1, node.Y + half,
                                         TPlacedBoxes::kNone};
            if (box.X0 < 0 || box.X1 > drawingWidth || box.Y0 < 0 || box.Y1 > scene.Height ||
                !placed.Free(box, i)) {
                continue;
            }
            // Taken before the next node is tried, so that later labels avoid it. The break
            // matters too: the text has been moved from and must not be used for the other side.
            placed.Take(box);
            scene.Labels.push_back({.X = left, .Y = node.Y, .Node = i, .Text = std::move(text)});
            break;
        }
    }
}

std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
    return WithThousands(n) + ' ' + std::string(n == 1 ? one : many);
}

// Writes the rows from top to bottom, with y at the middle of the current row: the first is 9
// pixels below the margin, the next 18 further. Sections are set apart by an extra half row.
// Counts come from the picture's nodes but from the scene's edges, so the edges must be in place.
void AddLegend(const ViewGraph& picture, TPictureScene& scene) {
    double y = kMargin + kLegendRow / 2;
    const auto row = [&](SceneShape swatch, std::string_view colour, std::string text) {
        scene.Legend.push_back(
            {.Y = y, .Swatch = swatch, .Colour = colour, .Text = std::move(text)});
        y += kLegendRow;
    };
    row(SceneShape::None, {}, ShortLabel(picture.Id.empty() ? "Graph" : picture.Id));

    struct TKindCount {
        std::size_t Nodes = 0;
        std::size_t Ungrouped = 0;
        std::vector<std::size_t> Groups;  // by rank, 0 the largest
    };
    TKindCount kinds[2];
    std::size_t others = 0;
    const GroupNumbers& numbers = picture.Groups;
    for (const ViewNode& node : picture.Nodes) {
        if (node.Kind == NodeKind::Other) {
            ++others;
            continue;
        }
        TKindCount& kind = kinds[GroupNumbers::Side(node.Kind)];
        ++kind.Nodes;
        // A negative rank means that the node is in no group; it is counted apart, since it could
        // not index Groups.
        const int rank = numbers.RankOf(node.Kind, node.Community);
        if (rank < 0) {
            ++kind.Ungrouped;
            continue;
        }
        const auto group = static_cast<std::size_t>(rank);
        // Ranks turn up in node order, not by size, so the list grows to the highest seen and the
        // ranks between start at 0.
        if (kind.Groups.size() <= group) kind.Groups.resize(group + 1, 0);
        ++kind.Groups[group];
    }
    if (kinds[0].Nodes > 0)
        row(SceneShape::Circle, kSwatchColour,
            Plural(kinds[0].Nodes, "user", "users") + ", circles");
    if (kinds[1].Nodes > 0)
        row(SceneShape::Square, kSwatchColour,
            Plural(kinds[1].Nodes, "item", "items") + ", squares");
    if (others > 0)
        row(SceneShape::Circle, kKindColours[2], Plural(others, "other node", "other nodes"));
    if (!picture.Nodes.empty()) row(SceneShape::Blank, {}, "the larger, the more edges drawn");

    for (const NodeKind kindOf : {NodeKind::User, NodeKind::Item}) {
        const TKindCount& kind = kinds[GroupNumbers::Side(kindOf)];
        if (kind.Nodes == 0) continue;
        const bool user = kindOf == NodeKind::User;
        const SceneShape shape = user ? SceneShape::Circle : SceneShape::Square;
        const std::string_view one = user ? "user" : "item";
        const std::string_view many = user ? "users" : "items";
        y += kLegendRow / 2;
        row(SceneShape::None, {}, "Groups of similar " + std::string(many));
        // Each group with a colour of its own (1 % of its kind or more), then the others.
        const std::size_t shown =
            std::min(kind.Groups.size(),
                     static_cast<std::size_t>(numbers.Coloured[GroupNumbers::Side(kindOf)]));
        // Turns a rank back into the number shown: if a kind's numbers begin at 61, rank 0 is
        // group 61 and rank 2 is group 63.
        const int first = numbers.First(kindOf);
        for (std::size_t g = 0; g < shown; ++g) {
            const int number = first + static_cast<int>(g);
            row(shape, GroupColour(numbers, kindOf, number),
                "group " + std::to_string(number) + ": " + Plural(kind.Groups[g], one, many));
        }
        if (kind.Groups.size() > shown) {
            const std::size_t rest =
                std::accumulate(kind.Groups.begin() + static_cast<std::ptrdiff_t>(shown),
                                kind.Groups.end(), std::size_t{0});
            // The groups past the coloured ones share one colour, so the number of the first of
            // them fetches it for the whole row.
            row(shape, GroupColour(numbers, kindOf, first + static_cast<int>(shown)),
                Plural(kind.Groups.size() - shown, "smaller group", "smaller groups") + ": " +
                    Plural(rest, one, many));
        }
        if (kind.Ungrouped > 0) {
            row(shape, kNoGroupColour, "in no group: " + Plural(kind.Ungrouped, one, many));
            // Where the layout puts them: by their user-item edges, else under the drawing.
            row(SceneShape::Blank, {}, "placed by their ratings, or");
            row(SceneShape::Blank, {}, "in rows below without any edge");
        }
    }

    // Each kind's swatch in the colour most of its edges are drawn in; the colours are few.
    struct TKindEdges {
        std::size_t Count = 0;
        std::vector<std::pair<std::string_view, std::size_t>> Colours;
    };
    // Indexed by the value of EdgeKind, so it needs a place for each kind, even for joining edges,
    // which SceneOf never puts into the scene.
    std::array<TKindEdges, 5> drawn;
    for (const TSceneEdge& edge : scene.Edges) {
        TKindEdges& kind = drawn[static_cast<std::size_t>(edge.Kind)];
        ++kind.Count;
        auto at = std::find_if(kind.Colours.begin(), kind.Colours.end(),
                               [&](const auto& colour) { return colour.first == edge.Colour; });
        // Inserting may move the vector's storage; the iterator that insert returns is the valid
        // one for the count below.
        if (at == kind.Colours.end()) at = kind.Colours.insert(at, {edge.Colour, 0});
        ++at->second;
    }
    y += kLegendRow / 2;
    row(SceneShape::None, {}, "Edges drawn");
    for (const EdgeKind kind : kDrawnEdgeKinds) {
        const TKindEdges& edges = drawn[static_cast<std::size_t>(kind)];
        if (edges.Count == 0) continue;
        // Of equally common colours the first met in scene.Edges wins. The list cannot be empty
        // here, as each counted edge has entered a colour.
        const auto commonest =
            std::max_element(edges.Colours.begin(), edges.Colours.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        row(SceneShape::Line, commonest->first,
            std::string(EdgeLegendName(kind)) + ": " + WithThousands(edges.Count));
        // Edges between groups all share one grey, so a second colour shows that some edges took
        // their group's.
        if (IsSimilarity(kind) && edges.Colours.size() > 1)
            row(SceneShape::Blank, {}, "within a group in its colour");
    }
    // Under a heading of their own: they are not drawn.
    if (picture.LeftOutEdges > 0 || picture.LeftOutUserItemEdges > 0) {
        y += kLegendRow / 2;
        row(SceneShape::None, {}, "Left out");
    }
    if (picture.LeftOutEdges > 0)
        row(SceneShape::Blank, {},
            "weaker similarity edges: " + WithThousands(picture.LeftOutEdges));
    if (picture.LeftOutUserItemEdges > 0)
        row(SceneShape::Blank, {},
            "user-item edges: " + WithThousands(picture.LeftOutUserItemEdges));
    // A legend longer than the drawing stretches the picture; a shorter one leaves the height as
    // it was.
    scene.Height = std::max(scene.Height, y + kMargin);
}

}  // namespace

// Works from the back, so an inserted comma never shifts a place still to come: 1234567 becomes
// 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
std::string WithThousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

// placement.Boxes must hold a box for every node, and the edges' ends must be valid node indices;
// neither is checked here.
TPictureScene SceneOf(const ViewGraph& picture, const GraphPlacement& placement,
                      double mostPixels) {
    TPictureScene scene;
    // A drawing of at least a few pixels, however small a picture is asked for.
    const double side = std::clamp(mostPixels, kLegendWidth + 2 * kMargin + 16, kMostPicturePixels);
    // The smallest of three scales wins: natural size, what fits the width beside the legend, and
    // what fits the height. With 900 pixels left for 1800 points the scale is at most 0.5. Sizes
    // below 1 count as 1, so an empty placement does not divide by zero.
    const double scale = std::min(
        {kPixelsPerPoint, (side - kLegendWidth - 2 * kMargin) / std::max(placement.Width, 1.0),
         (side - 2 * kMargin) / std::max(placement.Height, 1.0)});
    // Rounding must not cost the pixel that would take the picture past its most.
    const double drawingWidth = std::ceil(placement.Width * scale - 1e-6) + 2 * kMargin;
    scene.Height = std::ceil(placement.Height * scale - 1e-6) + 2 * kMargin;
    scene.LegendX = drawingWidth;
    scene.Width = drawingWidth + kLegendWidth;

    // Sized by the edges drawn at them, from what the space a node has allows.
    const std::size_t n = picture.Nodes.size();
    // Joining edges are not drawn and so do not make a node larger. An edge from a node to itself
    // counts twice.
    std::vector<std::uint32_t> degree(n, 0);
    std::size_t kindCounts[5] = {};
    for (const ViewEdge& edge : picture.Edges) {
        if (edge.Kind == EdgeKind::Joining) continue;
        ++degree[edge.Source];
        ++degree[edge.Target];
        ++kindCounts[static_cast<std::size_t>(edge.Kind)];
    }
    // At least 1, so that a graph without drawn edges does not divide 0 by 0 in the radius; the
    // test of n keeps max_element from being read on an empty list.
    const double most =
        std::max<double>(1, n ? *std::max_element(degree.begin(), degree.end()) : 1);
    // The side of the square that each node would have if they shared the area evenly. On 400 by
    // 400 pixels, 1600 nodes have 10 each and a base radius of 2; 100 nodes have 40, and their 8
    // is cut to 6.
    const double spacing =
        std::sqrt(placement.Width * placement.Height * scale * scale / std::max<double>(n, 1));
    const double base = std::clamp(spacing * 0.2, 1.5, 6.0);
    scene.Nodes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ViewNode& node = picture.Nodes[i];
        const NodeBox& box = placement.Boxes[i];
        // The radius runs from base without edges to 2.2 times base at the busiest node. The
        // square root lifts the middle: a quarter of the most edges already gives 1.6 times base.
        scene.Nodes.push_back(
            {.X = kMargin + box.X * scale,
             .Y = kMargin + box.Y * scale,
             .Radius = base * (1 + 1.2 * std::sqrt(degree[i] / most)),
             .Fill = node.FillColour.empty() ? kNoGroupColour : std::string_view(node.FillColour),
             .Shape = node.Kind == NodeKind::Item ? SceneShape::Square : SceneShape::Circle});
    }

    for (std::size_t e = 0; e < picture.Edges.size(); ++e) {
        const ViewEdge& edge = picture.Edges[e];
        if (edge.Kind == EdgeKind::Joining) continue;
        const TSceneNode& from = scene.Nodes[edge.Source];
        const TSceneNode& to = scene.Nodes[edge.Target];
        const EdgeLook& look = picture.LookOf(edge);
        std::string_view colour =
            look.Colour.empty() ? kOtherEdgeColour : std::string_view(look.Colour);
        if (IsSimilarity(edge.Kind)) {
            // An edge takes its group's colour only if both ends are in that group. Two ends of -1
            // are equal but in no group, hence the test for group >= 0.
            const int group = picture.Nodes[edge.Source].Community;
            colour = group >= 0 && group == picture.Nodes[edge.Target].Community
                         ? GroupColour(picture.Groups, picture.Nodes[edge.Source].Kind, group)
                         : kSimilarityEdgeColour;
        } else if (edge.Kind == EdgeKind::UserItem) {
            colour = kUserItemEdgeColour;
        }
        const std::size_t count = kindCounts[static_cast<std::size_t>(edge.Kind)];
        // Edge keeps the index in picture.Edges, since skipped joining edges and the sort below
        // break the match by position.
        scene.Edges.push_back({.X1 = from.X,
                               .Y1 = from.Y,
                               .X2 = to.X,
                               .Y2 = to.Y,
                               .Edge = e,
                               .Colour = colour,
                               .Dashes = DashesOf(look.LineStyle),
                               .Width = edge.Kind == EdgeKind::Other ? look.LineWidth
                                        : IsSimilarity(edge.Kind) && count <= kWideEdgesUpTo ? 1.5
                                                                                             : 1,
                               .Kind = edge.Kind});
    }
    // Lower layers come first; within a layer the stable sort keeps the graph's order.
    std::stable_sort(scene.Edges.begin(), scene.Edges.end(),
                     [](const TSceneEdge& a, const TSceneEdge& b) {
                         return EdgeLayer(a.Kind) < EdgeLayer(b.Kind);
                     });
    for (std::size_t k = 0; k < scene.Opacity.size(); ++k) {
        const auto kind = static_cast<EdgeKind>(k);
        scene.Opacity[k] = IsSimilarity(kind) ? FadedOpacity(kindCounts[k], kPictureSimilarityFade)
                           : kind == EdgeKind::UserItem
                               ? FadedOpacity(kindCounts[k], kPictureUserItemFade)
                               : kPictureOtherOpacity;
    }

    // Sorts each run of neighbouring nodes of one kind by fill, so that equal fills stand together
    // while the runs keep their places. Fills b, a, b in one run give the order 1, 0, 2. The inner
    // loop compares a node with itself first, so each run has at least one node and the outer loop
    // moves on.
    scene.DrawOrder.resize(n);
    std::iota(scene.DrawOrder.begin(), scene.DrawOrder.end(), std::size_t{0});
    for (std::size_t at = 0; at < n;) {
        std::size_t end = at;
        while (end < n && picture.Nodes[end].Kind == picture.Nodes[at].Kind) ++end;
        std::stable_sort(scene.DrawOrder.begin() + static_cast<std::ptrdiff_t>(at),
                         scene.DrawOrder.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::size_t a, std::size_t b) {
                             return scene.Nodes[a].Fill < scene.Nodes[b].Fill;
                         });
        at = end;
    }

    PlaceLabels(picture, scene, drawingWidth);
    AddLegend(picture, scene);
    return scene;
}

}  // namespace orbitrelle
