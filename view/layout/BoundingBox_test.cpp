#include "view/layout/BoundingBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbitrelle {
namespace {

void ExpectBounds(const BoundingBox& expected, const BoundingBox& bounds) {
    EXPECT_EQ(expected.MinX, bounds.MinX);
    EXPECT_EQ(expected.MinY, bounds.MinY);
    EXPECT_EQ(expected.MaxX, bounds.MaxX);
    EXPECT_EQ(expected.MaxY, bounds.MaxY);
}

TEST(BoundingBoxTest, HoldsEveryPoint) {
    ExpectBounds({}, BoundingBoxOf(std::vector<LayoutPoint>{}));
    ExpectBounds({-2, 5, -2, 5}, BoundingBoxOf(std::vector<LayoutPoint>{{-2, 5}}));
    // The extremes come from different points, none of them the first.
    const std::vector<LayoutPoint> points{{1, 1}, {-3, 2}, {4, 0.5}, {0, -7}, {2, 9}};
    const BoundingBox bounds = BoundingBoxOf(points);
    ExpectBounds({-3, -7, 4, 9}, bounds);
    EXPECT_EQ(7, bounds.Width());
    EXPECT_EQ(16, bounds.Height());
}

TEST(BoundingBoxTest, HoldsEveryBoxWithItsEdges) {
    ExpectBounds({}, BoundingBoxOf(std::vector<NodeBox>{}));
    // A wide box at the left and a tall one at the right reach past the centres of the others.
    const std::vector<NodeBox> boxes{{0, 0, 2, 2}, {-5, 1, 10, 1}, {6, 3, 1, 20}};
    ExpectBounds({-10, -7, 6.5, 13}, BoundingBoxOf(boxes));
}

}  // namespace
}  // namespace orbitrelle
