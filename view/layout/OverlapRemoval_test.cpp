/*
 * Tests RemoveOverlaps on a pile, on a dense crowd and on boxes that already have their room. The
 * results are counted again by TooClose, which compares every pair directly and so does not depend
 * on the grid that RemoveOverlaps searches.
 */
#include "view/layout/OverlapRemoval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/layout/HashMix.h"

namespace orbitrelle {
namespace {

// Pairs closer than half the gap on both axes.
std::size_t TooClose(const std::vector<NodeBox>& boxes, double gap) {
    std::size_t pairs = 0;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            const NodeBox& p = boxes[a];
            const NodeBox& q = boxes[b];
            // Strict on both axes, to match RemoveOverlaps, which leaves a pair alone once it is
            // exactly half the gap apart on one axis.
            if (std::abs(p.X - q.X) < (p.Width + q.Width) / 2 + gap / 2 &&
                std::abs(p.Y - q.Y) < (p.Height + q.Height) / 2 + gap / 2) {
                ++pairs;
            }
        }
    }
    return pairs;
}

TEST(OverlapRemoval, PartsAPileAndACrowdOfBoxes) {
    // 100 boxes on one spot, one far wider; then 400 scattered over half the room they need.
    std::vector<NodeBox> pile(100, NodeBox{.X = 5, .Y = 5, .Width = 40, .Height = 20});
    // The usual cell is 2 * (40 + 2) = 84 wide, from the median side, so this box spans several
    // cells and a pair may share more than one.
    pile[7].Width = 300;
    std::vector<NodeBox> crowd;
    for (std::uint64_t i = 0; i < 400; ++i) {
        crowd.push_back({.X = static_cast<double>(HashMix(2 * i) % 600),
                         .Y = static_cast<double>(HashMix(2 * i + 1) % 300),
                         .Width = 30.0 + static_cast<double>(i % 9),
                         .Height = 20});
    }
    for (std::vector<NodeBox>* boxes : {&pile, &crowd}) {
        EXPECT_EQ(RemoveOverlaps(*boxes, 2, 500), 0u);
        EXPECT_EQ(TooClose(*boxes, 2), 0u);
    }
}

TEST(OverlapRemoval, LeavesBoxesApartWhereTheyAre) {
    // The neighbours are exactly the gap of 2 apart (42 - 40 and 22 - 20). The far box stretches
    // the grid, whose cells then grow to about 250,000 wide to stay few.
    std::vector<NodeBox> boxes = {{.X = 0, .Y = 0, .Width = 40, .Height = 20},
                                  {.X = 42, .Y = 0, .Width = 40, .Height = 20},
                                  {.X = 0, .Y = 22, .Width = 40, .Height = 20},
                                  {.X = 1e6, .Y = -1e6, .Width = 40, .Height = 20}};
    const std::vector<NodeBox> before = boxes;
    EXPECT_EQ(RemoveOverlaps(boxes, 2, 10), 0u);
    // Exact equality holds because a first round that finds no close pair returns before it writes
    // to a box.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].X, before[i].X) << i;
        EXPECT_EQ(boxes[i].Y, before[i].Y) << i;
    }
    // With no round to spend, the overlap is only counted.
    std::vector<NodeBox> two = {boxes[0], boxes[0]};
    EXPECT_EQ(RemoveOverlaps(two, 2, 0), 1u);
}

}  // namespace
}  // namespace orbitrelle
