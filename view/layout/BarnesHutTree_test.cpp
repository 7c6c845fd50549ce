/*
 * Checks the tree against a direct sum over all pairs, with every cell opened and with distant
 * cells merged, and then the cases where no push may result. The points come from a hash of their
 * index, so each run sees the same ones.
 */
#include "view/layout/BarnesHutTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/layout/HashMix.h"

namespace orbitrelle {
namespace {

// Points in clumps (several on one spot among them), so that cells of every depth occur.
struct TPoints {
    std::vector<LayoutPoint> At;
    std::vector<double> Mass;
};

TPoints Clumps() {
    TPoints points;
    for (std::uint64_t i = 0; i < 600; ++i) {
        const double unit = 0x1.0p-64;
        const double clump = static_cast<double>(i % 6) * 40;
        points.At.push_back({clump + static_cast<double>(HashMix(2 * i)) * unit * (i % 5 + 1),
                             clump / 2 + static_cast<double>(HashMix(2 * i + 1)) * unit * 3});
        points.Mass.push_back(1 + static_cast<double>(i % 3));
    }
    // Ten points on one spot exceed the eight a leaf holds and no split can part them, so their
    // cells shrink until the depth limit ends it.
    for (std::size_t i = 590; i < 600; ++i) {
        points.At[i] = {7, 9};
    }
    return points;
}

TEST(BarnesHutTree, PushesAsTheDirectSumOfEveryOtherPoint) {
    const TPoints points = Clumps();
    TBarnesHutTree tree;
    tree.Build(points.At, points.Mass);
    double worst[2] = {0, 0};
    for (std::size_t i = 0; i < points.At.size(); ++i) {
        double ex = 0;
        double ey = 0;
        double scale = 0;  // the sum of the pushes' sizes, against which errors are measured
        for (std::size_t j = 0; j < points.At.size(); ++j) {
            const double dx = points.At[i].X - points.At[j].X;
            const double dy = points.At[i].Y - points.At[j].Y;
            // Skips the same pairs as the tree does: the point itself and those on its spot.
            if (j == i || dx * dx + dy * dy == 0) continue;
            ex += points.Mass[j] * dx / (dx * dx + dy * dy);
            ey += points.Mass[j] * dy / (dx * dx + dy * dy);
            scale += points.Mass[j] / std::sqrt(dx * dx + dy * dy);
        }
        // Exact when every cell is opened; close when the far ones act as one.
        for (const int t : {0, 1}) {
            double fx = 0;
            double fy = 0;
            tree.AddRepulsion(i, points.At[i].X, points.At[i].Y, t == 0 ? 0.0 : 0.8, fx, fy);
            // Measured against scale rather than the net push, which can be near zero where pushes
            // cancel and would blow up the ratio.
            worst[t] = std::max(worst[t], std::hypot(fx - ex, fy - ey) / scale);
        }
    }
    EXPECT_LT(worst[0], 1e-12);
    EXPECT_LT(worst[1], 0.02);
    EXPECT_GT(worst[1], 0);  // the approximation was used

    // Sorted, the leaf order must read 0 to 599, which shows that partitioning lost or doubled no
    // index.
    std::vector<int> order = tree.LeafOrder();
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(i));
}

TEST(BarnesHutTree, PushesNothingWithoutOthersOrFromItsOwnSpot) {
    TBarnesHutTree tree;
    tree.Build({}, {});
    double fx = 0;
    double fy = 0;
    // fx and fy run on through both queries, so the final checks cover the empty tree as well as
    // the three coinciding points.
    tree.AddRepulsion(0, 1, 1, 1, fx, fy);
    const std::vector<LayoutPoint> spot(3, LayoutPoint{3, 4});
    tree.Build(spot, std::vector<double>(3, 1.0));
    tree.AddRepulsion(1, 3, 4, 1, fx, fy);
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
}

}  // namespace
}  // namespace orbitrelle
