#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "view/layout/LayoutLevel.h"

namespace orbitrelle {

// The far forces of a layout in the manner of Barnes and Hut ("A hierarchical O(N log N)
// force-calculation algorithm", Nature 324, 1986): a quadtree over the points, each cell
// holding its mass and centre of mass, so that a group of points far enough away acts as one.
// Built anew for every step of a layout; the buffers are kept between builds.
class TBarnesHutTree {
  public:
    TBarnesHutTree() = default;
    TBarnesHutTree(const TBarnesHutTree&) = delete;
    TBarnesHutTree& operator=(const TBarnesHutTree&) = delete;

    // Builds the tree over points[i] of mass[i]. REQUIRES: the two of one size, every
    // coordinate finite. Cost: O(n log n), or O(n * 24) for points that nearly coincide.
    void Build(std::span<const LayoutPoint> points, std::span<const double> mass);

    // The push on point self, at (px, py), from every other point: the sum of
    // mass * (p - q) / |p - q|^2 (a repulsion falling as 1 / distance), a cell of side s at a
    // distance d taken as its centre of mass when s < theta * d and p lies outside it. Points at
    // p's very place push nothing. Adds to fx, fy. Cost: about O(log n / theta^2).
    void AddRepulsion(std::size_t self, double px, double py, double theta, double& fx,
                      double& fy) const;

    // The points in the order of the tree's leaves, where neighbours in the plane lie close
    // together: walking them in this order keeps the tree in the cache.
    const std::vector<int>& LeafOrder() const noexcept { return FOrder; }

  private:
    struct TCell {
        double X = 0;  // centre of mass
        double Y = 0;
        double Mass = 0;
        double MinX = 0;  // the square the cell covers
        double MinY = 0;
        double Side = 0;
        int FirstChild = -1;  // -1 for a leaf
        int ChildCount = 0;
        int Begin = 0;  // its points, in FOrder
        int End = 0;
    };

    std::vector<TCell> FCells;
    std::vector<int> FOrder;
    std::vector<int> FScratch;
    // The points in leaf order, for the nearby cells' direct sums.
    std::vector<LayoutPoint> FPoints;
    std::vector<double> FMass;
};

}  // namespace orbitrelle
