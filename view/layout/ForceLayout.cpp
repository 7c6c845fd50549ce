#include "view/layout/ForceLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "platform/ParallelFor.h"
#include "view/layout/BarnesHutTree.h"
#include "view/layout/HashMix.h"

namespace orbitrelle {

namespace {

// Coarsening ends at this many nodes, or when a level hardly shrinks any more.
constexpr std::size_t kCoarsest = 50;
constexpr double kLeastShrinking = 0.9;
// Steps at the coarsest level and at each finer one up to kFullyRefinedUpTo nodes; a larger
// level, already close to its balance from the coarser ones, takes fewer, falling with the
// square root of its size to kLeastRefiningSteps.
constexpr int kCoarsestSteps = 400;
constexpr int kRefiningSteps = 100;
constexpr double kFullyRefinedUpTo = 5000;
constexpr int kLeastRefiningSteps = 30;
// The step, in node spacings: at the start of a level, and where the level ends.
constexpr double kCoarsestStep = 2;
constexpr double kRefiningStep = 0.4;
constexpr double kFinalStep = 0.01;
// Hu's step control: shrink by this factor when the energy rises, grow after this many falls.
constexpr double kCooling = 0.9;
constexpr int kFallsToGrow = 5;
// A cell acts as one when its side is below this share of its distance.
constexpr double kTheta = 1.2;
// Gravity to the centre for each unit of mass, for each unit of the square root of all mass.
constexpr double kGravity = 0.05;
// A thread takes the forces of at least this many nodes a step, fewer where each node has many
// edges (a coarse level of a graph linked across its groups is nearly complete): at least
// kEdgesPerThread of their edges, counted as the cells of the quadtree a node meets.
constexpr std::size_t kNodesPerThread = 2048;
constexpr std::size_t kEdgesPerThread = 2048 * 64;
constexpr std::size_t kCellsMetPerNode = 64;

// A number in [-0.5, 0.5) fixed by key, for the starting places.
double Jitter(std::uint64_t key) {
    return static_cast<double>(HashMix(key) >> 11) * 0x1.0p-53 - 0.5;
}

double TotalMass(const LayoutLevel& level) {
    return std::accumulate(level.Mass.begin(), level.Mass.end(), 0.0);
}

// The usual distance between neighbours at a level: nodes take room in proportion to mass.
double SpacingOf(const LayoutLevel& level) {
    return std::sqrt(TotalMass(level) / static_cast<double>(level.NodeCount()));
}

// Moves the nodes of a level to where the forces on them balance, from where they are.
void Relax(const LayoutLevel& level, std::vector<LayoutPoint>& places, int steps, double firstStep,
           const std::function<void()>& stopIfAsked) {
    const std::size_t n = level.NodeCount();
    const double spacing = SpacingOf(level);
    const double gravity = kGravity * std::sqrt(TotalMass(level));
    TBarnesHutTree tree;
    std::vector<double> fx(n);
    std::vector<double> fy(n);
    std::vector<double> energy(n);
    double step = firstStep * spacing;
    double lastEnergy = std::numeric_limits<double>::infinity();
    int falls = 0;
    const std::size_t perNode =
        kCellsMetPerNode + level.Neighbour.size() / std::max<std::size_t>(n, 1);
    const std::size_t nodesPerThread =
        std::clamp<std::size_t>(kEdgesPerThread / perNode, 16, kNodesPerThread);
    for (int s = 0; s < steps && step > kFinalStep * spacing; ++s) {
        if (stopIfAsked) stopIfAsked();
        tree.Build(places, level.Mass);
        const std::vector<int>& order = tree.LeafOrder();
        ParallelFor(n, nodesPerThread, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const auto i = static_cast<std::size_t>(order[k]);
                const double x = places[i].X;
                const double y = places[i].Y;
                double rx = 0;
                double ry = 0;
                tree.AddRepulsion(i, x, y, kTheta, rx, ry);
                double ax = 0;
                double ay = 0;
                for (std::size_t e = level.RowStart[i]; e < level.RowStart[i + 1]; ++e) {
                    const auto j = static_cast<std::size_t>(level.Neighbour[e]);
                    ax += level.Weight[e] * (places[j].X - x);
                    ay += level.Weight[e] * (places[j].Y - y);
                }
                const double m = level.Mass[i];
                double gx = 0;
                double gy = 0;
                if (const double d = std::hypot(x, y); d > 0) {
                    gx = -gravity * m * x / d;
                    gy = -gravity * m * y / d;
                }
                fx[i] = m * rx + ax + gx;
                fy[i] = m * ry + ay + gy;
                energy[i] = fx[i] * fx[i] + fy[i] * fy[i];
            }
        });
        const double total = std::accumulate(energy.begin(), energy.end(), 0.0);
        ParallelFor(n, kStepsPerThread, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (energy[i] <= 0) continue;
                const double scale = step / std::sqrt(energy[i]);
                places[i].X += scale * fx[i];
                places[i].Y += scale * fy[i];
            }
        });
        if (total < lastEnergy) {
            if (++falls >= kFallsToGrow) {
                falls = 0;
                step /= kCooling;
            }
        } else {
            falls = 0;
            step *= kCooling;
        }
        lastEnergy = total;
    }
}

// The coarsest level's nodes spread over a square of the room they take, centred on 0.
std::vector<LayoutPoint> Scattered(const LayoutLevel& level) {
    const std::size_t n = level.NodeCount();
    const double side = std::sqrt(TotalMass(level));
    std::vector<LayoutPoint> places(n);
    for (std::size_t i = 0; i < n; ++i)
        places[i] = {side * Jitter(2 * i), side * Jitter(2 * i + 1)};
    return places;
}

// Each node of the finer level where its group was, a little apart from the group's others.
std::vector<LayoutPoint> Prolonged(const std::vector<LayoutPoint>& coarse,
                                   const std::vector<int>& parent, double spacing,
                                   std::uint64_t levelKey) {
    const std::size_t n = parent.size();
    std::vector<LayoutPoint> places(n);
    for (std::size_t i = 0; i < n; ++i) {
        const LayoutPoint& at = coarse[static_cast<std::size_t>(parent[i])];
        const std::uint64_t key = (levelKey << 40) ^ (2 * i);
        places[i] = {at.X + spacing * Jitter(key), at.Y + spacing * Jitter(key + 1)};
    }
    return places;
}

}  // namespace

std::vector<LayoutPoint> ForceLayout(std::size_t nodeCount, std::span<const LayoutEdge> edges,
                                     const std::function<void()>& stopIfAsked) {
    // Only nodes with an edge take part, numbered among themselves.
    std::vector<int> compact(nodeCount, -1);
    for (const LayoutEdge& edge : edges) {
        if (edge.Source == edge.Target || !(edge.Weight > 0)) continue;
        compact[static_cast<std::size_t>(edge.Source)] = 0;
        compact[static_cast<std::size_t>(edge.Target)] = 0;
    }
    std::vector<std::size_t> linked;
    for (std::size_t i = 0; i < nodeCount; ++i) {
        if (compact[i] < 0) continue;
        compact[i] = static_cast<int>(linked.size());
        linked.push_back(i);
    }
    std::vector<LayoutPoint> positions(nodeCount);
    if (linked.empty()) return positions;

    std::vector<LayoutLevel> levels;
    {
        std::vector<LayoutEdge> among(edges.begin(), edges.end());
        for (LayoutEdge& edge : among) {
            if (edge.Source == edge.Target || !(edge.Weight > 0)) continue;
            edge.Source = compact[static_cast<std::size_t>(edge.Source)];
            edge.Target = compact[static_cast<std::size_t>(edge.Target)];
        }
        levels.push_back(FinestLevel(linked.size(), among));
    }
    std::vector<std::vector<int>> parents;  // parents[l]: level l's node to level l + 1's
    while (levels.back().NodeCount() > kCoarsest) {
        std::vector<int> parent;
        LayoutLevel coarse = CoarserLevel(levels.back(), parent);
        if (static_cast<double>(coarse.NodeCount()) >
            kLeastShrinking * static_cast<double>(levels.back().NodeCount())) {
            break;
        }
        levels.push_back(std::move(coarse));
        parents.push_back(std::move(parent));
    }

    std::vector<LayoutPoint> places = Scattered(levels.back());
    Relax(levels.back(), places, kCoarsestSteps, kCoarsestStep, stopIfAsked);
    for (std::size_t l = parents.size(); l-- > 0;) {
        places = Prolonged(places, parents[l], SpacingOf(levels[l]), l + 1);
        const double size = static_cast<double>(levels[l].NodeCount());
        const int steps =
            size <= kFullyRefinedUpTo
                ? kRefiningSteps
                : std::max(kLeastRefiningSteps,
                           static_cast<int>(kRefiningSteps * std::sqrt(kFullyRefinedUpTo / size)));
        Relax(levels[l], places, steps, kRefiningStep, stopIfAsked);
    }
    for (std::size_t k = 0; k < linked.size(); ++k) {
        positions[linked[k]] = places[k];
    }
    return positions;
}

}  // namespace orbitrelle
