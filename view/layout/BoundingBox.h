#pragma once

#include <span>

#include "view/layout/GraphPlacement.h"
#include "view/layout/LayoutLevel.h"

namespace orbitrelle {

// The smallest upright rectangle that holds some points or boxes of a layout.
struct BoundingBox {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;

    double Width() const noexcept { return MaxX - MinX; }
    double Height() const noexcept { return MaxY - MinY; }
};

// The rectangle of the points; all 0 for none. Cost: O(points).
BoundingBox BoundingBoxOf(std::span<const LayoutPoint> points) noexcept;
// The rectangle of the boxes, edges included; all 0 for none. Cost: O(boxes).
BoundingBox BoundingBoxOf(std::span<const NodeBox> boxes) noexcept;

}  // namespace orbitrelle
