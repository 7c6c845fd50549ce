/*
 * Sorts points into a quadtree and uses it to approximate the push of all the others on one point.
 * Build splits cells top down in one flat vector, permuting FOrder so that each cell owns a
 * contiguous run of it, then sums masses bottom up. AddRepulsion walks the cells from the root and
 * changes no member, so calls may overlap once Build has returned, but not while it rewrites the
 * buffers they read.
 */
#include "view/layout/BarnesHutTree.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "view/layout/BoundingBox.h"

namespace orbitrelle {

namespace {

// A cell of at most this many points is a leaf whose points act one by one.
constexpr int kLeafPoints = 8;
// Cells stop splitting this many halvings below the root, where points all but coincide.
constexpr int kDeepest = 24;

}  // namespace

// The spans are read only during the call, since positions and masses are copied at the end. No
// points leaves no cells, which AddRepulsion takes as no push.
void TBarnesHutTree::Build(std::span<const LayoutPoint> points, std::span<const double> mass) {
    const std::size_t n = points.size();
    FCells.clear();
    FOrder.resize(n);
    std::iota(FOrder.begin(), FOrder.end(), 0);
    FScratch.resize(n);
    if (n == 0) return;

    const BoundingBox bounds = BoundingBoxOf(points);
    const double extent = std::max(bounds.Width(), bounds.Height());
    // A little wider than the points, so that the largest lies inside.
    const double side = extent > 0 ? extent * (1 + 1e-9) + 1e-300 : 1;
    // Halving is exact here, so a cell 24 levels down has exactly this side and the test for <=
    // stops it.
    const double smallest = side / double(1 << kDeepest);
    FCells.push_back(
        {.MinX = bounds.MinX, .MinY = bounds.MinY, .Side = side, .End = static_cast<int>(n)});

    // Children follow their parent, so the cells are split in the order they were made.
    for (std::size_t c = 0; c < FCells.size(); ++c) {
        // A copy, not a reference: the push_back below may reallocate FCells.
        const TCell cell = FCells[c];
        if (cell.End - cell.Begin <= kLeafPoints || cell.Side <= smallest) continue;
        const double half = cell.Side / 2;
        const double midX = cell.MinX + half;
        const double midY = cell.MinY + half;
        const auto quadrant = [&](int p) {
            const auto i = static_cast<std::size_t>(p);
            return (points[i].X >= midX ? 1 : 0) + (points[i].Y >= midY ? 2 : 0);
        };
        // Counting sort by quadrant, each count stored one place up so that the running sum gives
        // the starts. Counts 3, 0, 4, 2 become 0, 3, 3, 7, 9: quadrant 2 takes offsets 3 to 6 from
        // cell.Begin, and quadrant 1, with equal ends, gets no cell.
        std::array<int, 5> start{};
        for (int k = cell.Begin; k < cell.End; ++k) {
            ++start[static_cast<std::size_t>(quadrant(FOrder[static_cast<std::size_t>(k)])) + 1];
        }
        for (std::size_t q = 0; q < 4; ++q) start[q + 1] += start[q];
        std::array<int, 4> cursor{start[0], start[1], start[2], start[3]};
        for (int k = cell.Begin; k < cell.End; ++k) {
            const int p = FOrder[static_cast<std::size_t>(k)];
            FScratch[static_cast<std::size_t>(cell.Begin +
                                              cursor[static_cast<std::size_t>(quadrant(p))]++)] = p;
        }
        std::copy(FScratch.begin() + cell.Begin, FScratch.begin() + cell.End,
                  FOrder.begin() + cell.Begin);
        // The children are pushed back to back from here, so FirstChild and ChildCount are enough
        // to find them.
        FCells[c].FirstChild = static_cast<int>(FCells.size());
        for (std::size_t q = 0; q < 4; ++q) {
            if (start[q] == start[q + 1]) continue;
            FCells.push_back({.MinX = q & 1 ? midX : cell.MinX,
                              .MinY = q & 2 ? midY : cell.MinY,
                              .Side = half,
                              .Begin = cell.Begin + start[q],
                              .End = cell.Begin + start[q + 1]});
            ++FCells[c].ChildCount;
        }
    }

    FPoints.resize(n);
    FMass.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(FOrder[k]);
        FPoints[k] = points[i];
        FMass[k] = mass[i];
    }
    // Children have higher indices than their parent, so going backwards finishes them before the
    // parent adds them up.
    for (std::size_t c = FCells.size(); c-- > 0;) {
        TCell& cell = FCells[c];
        double m = 0;
        double mx = 0;
        double my = 0;
        if (cell.FirstChild < 0) {
            for (auto k = static_cast<std::size_t>(cell.Begin);
                 k < static_cast<std::size_t>(cell.End); ++k) {
                m += FMass[k];
                mx += FMass[k] * FPoints[k].X;
                my += FMass[k] * FPoints[k].Y;
            }
        } else {
            for (int k = 0; k < cell.ChildCount; ++k) {
                const TCell& child = FCells[static_cast<std::size_t>(cell.FirstChild + k)];
                m += child.Mass;
                mx += child.Mass * child.X;
                my += child.Mass * child.Y;
            }
        }
        cell.Mass = m;
        // Without mass there is no centre; the corner stands in, as 0 / 0 would put a NaN into the
        // distances.
        cell.X = m > 0 ? mx / m : cell.MinX;
        cell.Y = m > 0 ? my / m : cell.MinY;
    }
}

void TBarnesHutTree::AddRepulsion(std::size_t self, double px, double py, double theta, double& fx,
                                  double& fy) const {
    if (FCells.empty()) return;
    const double theta2 = theta * theta;
    // An opened cell gives its place to at most four children: 3 more a level, kDeepest levels.
    std::array<int, 3 * kDeepest + 8> stack;
    std::size_t depth = 0;
    stack[depth++] = 0;
    double sx = 0;
    double sy = 0;
    while (depth > 0) {
        const TCell& cell = FCells[static_cast<std::size_t>(stack[--depth])];
        const double dx = px - cell.X;
        const double dy = py - cell.Y;
        const double d2 = dx * dx + dy * dy;
        const bool inside = px >= cell.MinX && px < cell.MinX + cell.Side && py >= cell.MinY &&
                            py < cell.MinY + cell.Side;
        // With theta 0.5 a cell of side 1 acts as one at distance 3 (1 < 2.25) but is opened at
        // distance 2 (1 < 1 fails). A cell around p is always opened, since its mass may include
        // p's own. At d2 = 0 the test fails too, so the division below never meets zero.
        if (!inside && cell.Side * cell.Side < theta2 * d2) {
            const double f = cell.Mass / d2;
            sx += f * dx;
            sy += f * dy;
        } else if (cell.FirstChild < 0) {
            for (auto k = static_cast<std::size_t>(cell.Begin);
                 k < static_cast<std::size_t>(cell.End); ++k) {
                // self is an index into the caller's points, while k counts in leaf order, hence
                // the way through FOrder.
                if (static_cast<std::size_t>(FOrder[k]) == self) continue;
                const double ex = px - FPoints[k].X;
                const double ey = py - FPoints[k].Y;
                const double e2 = ex * ex + ey * ey;
                if (e2 <= 0) continue;
                const double f = FMass[k] / e2;
                sx += f * ex;
                sy += f * ey;
            }
        } else {
            for (int k = 0; k < cell.ChildCount; ++k) stack[depth++] = cell.FirstChild + k;
        }
    }
    fx += sx;
    fy += sy;
}

}  // namespace orbitrelle
