#pragma once

#include <vector>

namespace orbitrelle {

// Where a node's shape sits: centre, width and height, in points, y growing downwards.
struct NodeBox {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

// A laid-out graph as the picture writers draw it: a canvas of Width x Height points with every
// node inside, Boxes[i] for node i of the graph.
struct GraphPlacement {
    double Width = 0;
    double Height = 0;
    std::vector<NodeBox> Boxes;
};

}  // namespace orbitrelle
