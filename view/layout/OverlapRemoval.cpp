#include "view/layout/OverlapRemoval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/ParallelFor.h"
#include "view/layout/BoundingBox.h"

namespace orbitrelle {

namespace {

constexpr std::size_t kBoxesPerThread = 4096;
// When these many rounds have not brought the pairs too close below this share of what they
// were, the drawing widens by kWidening.
constexpr std::size_t kStallRounds = 10;
constexpr double kLeastGain = 0.98;
constexpr double kWidening = 1.05;
// The grid has at most this many cells a box; wider cells beyond.
constexpr double kMostCellsPerBox = 4;

// The cells a box covers, from (X0, Y0) to (X1, Y1) inclusive.
struct TCellRange {
    std::int64_t X0, Y0, X1, Y1;
};

}  // namespace

std::size_t RemoveOverlaps(std::span<NodeBox> boxes, double gap, int rounds,
                           const std::function<void()>& stopIfAsked) {
    const std::size_t n = boxes.size();
    if (n < 2) return 0;
    std::vector<double> sides(n);
    for (std::size_t i = 0; i < n; ++i) sides[i] = std::max(boxes[i].Width, boxes[i].Height);
    std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(n / 2),
                     sides.end());
    const double usualCell = 2 * (sides[n / 2] + gap);

    std::vector<TCellRange> covers(n);
    std::vector<std::size_t> cellStart;
    std::vector<std::uint32_t> inCell;
    std::vector<double> moveX(n);
    std::vector<double> moveY(n);
    std::vector<std::uint32_t> tooClose(n);
    // Only a box that moved or was too close in the round before can be too close now, and only
    // to a box in a cell it shares with one of those: the rest are passed over, so that the last
    // rounds, about a few crowds, cost little beyond the grid.
    std::vector<std::uint8_t> active(n, 1);
    std::vector<std::uint8_t> dirty;
    std::vector<std::size_t> leftBefore(kStallRounds, 0);
    std::size_t stalledSince = 0;
    for (int round = 0;; ++round) {
        if (stopIfAsked) stopIfAsked();
        const BoundingBox bounds = BoundingBoxOf(std::span<const NodeBox>(boxes));
        double cell = usualCell;
        const double area = (bounds.Width() + cell) * (bounds.Height() + cell);
        if (area / (cell * cell) > kMostCellsPerBox * static_cast<double>(n)) {
            cell = std::sqrt(area / (kMostCellsPerBox * static_cast<double>(n)));
        }
        const auto columns = static_cast<std::int64_t>(bounds.Width() / cell) + 2;
        const auto rows = static_cast<std::int64_t>(bounds.Height() / cell) + 2;
        const auto cellOf = [&](double at, double from, std::int64_t count) {
            return std::clamp<std::int64_t>(static_cast<std::int64_t>((at - from) / cell), 0,
                                            count - 1);
        };
        cellStart.assign(static_cast<std::size_t>(columns * rows) + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const NodeBox& b = boxes[i];
            const double halfW = (b.Width + gap) / 2;
            const double halfH = (b.Height + gap) / 2;
            TCellRange& r = covers[i];
            r = {cellOf(b.X - halfW, bounds.MinX, columns), cellOf(b.Y - halfH, bounds.MinY, rows),
                 cellOf(b.X + halfW, bounds.MinX, columns), cellOf(b.Y + halfH, bounds.MinY, rows)};
            for (std::int64_t y = r.Y0; y <= r.Y1; ++y) {
                for (std::int64_t x = r.X0; x <= r.X1; ++x) {
                    ++cellStart[static_cast<std::size_t>(y * columns + x) + 1];
                }
            }
        }
        for (std::size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
        inCell.resize(cellStart.back());
        {
            std::vector<std::size_t> cursor(cellStart.begin(), cellStart.end() - 1);
            for (std::size_t i = 0; i < n; ++i) {
                const TCellRange& r = covers[i];
                for (std::int64_t y = r.Y0; y <= r.Y1; ++y) {
                    for (std::int64_t x = r.X0; x <= r.X1; ++x) {
                        inCell[cursor[static_cast<std::size_t>(y * columns + x)]++] =
                            static_cast<std::uint32_t>(i);
                    }
                }
            }
        }

        dirty.assign(cellStart.size() - 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!active[i]) continue;
            const TCellRange& r = covers[i];
            for (std::int64_t y = r.Y0; y <= r.Y1; ++y) {
                for (std::int64_t x = r.X0; x <= r.X1; ++x)
                    dirty[static_cast<std::size_t>(y * columns + x)] = 1;
            }
        }
        const auto nearActive = [&](const TCellRange& r) {
            for (std::int64_t y = r.Y0; y <= r.Y1; ++y) {
                for (std::int64_t x = r.X0; x <= r.X1; ++x) {
                    if (dirty[static_cast<std::size_t>(y * columns + x)]) return true;
                }
            }
            return false;
        };

        // Every box moves by the sum of its pushes, all at once: a crowd spreads from within.
        ParallelFor(n, kBoxesPerThread, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const NodeBox& a = boxes[i];
                const TCellRange& ra = covers[i];
                if (!nearActive(ra)) {
                    moveX[i] = 0;
                    moveY[i] = 0;
                    tooClose[i] = 0;
                    continue;
                }
                double mx = 0;
                double my = 0;
                std::uint32_t count = 0;
                for (std::int64_t y = ra.Y0; y <= ra.Y1; ++y) {
                    for (std::int64_t x = ra.X0; x <= ra.X1; ++x) {
                        const auto c = static_cast<std::size_t>(y * columns + x);
                        for (std::size_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
                            const std::size_t j = inCell[k];
                            if (j == i) continue;
                            const TCellRange& rb = covers[j];
                            // A pair that shares several cells counts in the first of them.
                            if (x != std::max(ra.X0, rb.X0) || y != std::max(ra.Y0, rb.Y0)) {
                                continue;
                            }
                            const NodeBox& b = boxes[j];
                            const double dx = a.X - b.X;
                            const double dy = a.Y - b.Y;
                            const double ox = (a.Width + b.Width) / 2 + gap - std::abs(dx);
                            const double oy = (a.Height + b.Height) / 2 + gap - std::abs(dy);
                            if (ox <= gap / 2 || oy <= gap / 2) continue;
                            ++count;
                            // On one spot, the earlier box goes up or left.
                            const double away = i < j ? -1 : 1;
                            if (ox <= oy) {
                                mx += (dx > 0 ? 1 : dx < 0 ? -1 : away) * (ox + gap / 2) / 2;
                            } else {
                                my += (dy > 0 ? 1 : dy < 0 ? -1 : away) * (oy + gap / 2) / 2;
                            }
                        }
                    }
                }
                moveX[i] = mx;
                moveY[i] = my;
                tooClose[i] = count;
            }
        });
        std::size_t left = 0;
        for (const std::uint32_t count : tooClose) left += count;
        left /= 2;
        if (left == 0 || round == rounds) return left;
        // A crowd too dense to part by pushes alone stops gaining: then the whole drawing
        // widens a little about its middle, and the pushes go on from there.
        leftBefore[static_cast<std::size_t>(round) % kStallRounds] = left;
        const std::size_t earlier = leftBefore[static_cast<std::size_t>(round + 1) % kStallRounds];
        if (static_cast<std::size_t>(round) >= stalledSince + kStallRounds &&
            static_cast<double>(left) > kLeastGain * static_cast<double>(earlier)) {
            const double middleX = (bounds.MinX + bounds.MaxX) / 2;
            const double middleY = (bounds.MinY + bounds.MaxY) / 2;
            for (NodeBox& box : boxes) {
                box.X = middleX + (box.X - middleX) * kWidening;
                box.Y = middleY + (box.Y - middleY) * kWidening;
            }
            std::fill(active.begin(), active.end(), 1);
            stalledSince = static_cast<std::size_t>(round);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            boxes[i].X += moveX[i];
            boxes[i].Y += moveY[i];
            active[i] = moveX[i] != 0 || moveY[i] != 0 || tooClose[i] > 0;
        }
    }
}

}  // namespace orbitrelle
