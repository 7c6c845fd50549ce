/*
 * Computes bounding rectangles for points and for boxes with one shared fold, each overload only
 * telling it how to turn a shape into a rectangle.
 */
#include "view/layout/BoundingBox.h"

#include <algorithm>

namespace orbitrelle {

namespace {

// The rectangle that holds boxOf(shape) for every shape.
template <class Shape, class BoxOf>
BoundingBox Around(std::span<const Shape> shapes, BoxOf boxOf) noexcept {
    if (shapes.empty()) return {};
    // Starting from the first shape, not from zeros, keeps the origin out: a lone point (5, 5)
    // must not give a box from 0 to 5.
    BoundingBox bounds = boxOf(shapes[0]);
    for (const Shape& shape : shapes) {
        const BoundingBox box = boxOf(shape);
        bounds.MinX = std::min(bounds.MinX, box.MinX);
        bounds.MinY = std::min(bounds.MinY, box.MinY);
        bounds.MaxX = std::max(bounds.MaxX, box.MaxX);
        bounds.MaxY = std::max(bounds.MaxY, box.MaxY);
    }
    return bounds;
}

}  // namespace

BoundingBox BoundingBoxOf(std::span<const LayoutPoint> points) noexcept {
    return Around(points, [](const LayoutPoint& p) { return BoundingBox{p.X, p.Y, p.X, p.Y}; });
}

BoundingBox BoundingBoxOf(std::span<const NodeBox> boxes) noexcept {
    // X and Y are the box's centre: X = -5 with Width 10 spans -10 to 0.
    return Around(boxes, [](const NodeBox& b) {
        return BoundingBox{b.X - b.Width / 2, b.Y - b.Height / 2, b.X + b.Width / 2,
                           b.Y + b.Height / 2};
    });
}

}  // namespace orbitrelle
