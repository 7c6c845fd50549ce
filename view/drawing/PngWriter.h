#pragma once

#include <functional>
#include <string>

#include "view/drawing/PictureScene.h"
#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// The picture graph (PictureOf) drawn at the placement as PNG bytes, with cairo: its scene
// (SceneOf, view/drawing/PictureScene.h) as the SVG writer draws it, at one pixel a scene unit, on
// white. Colours are "#rrggbb", "#rgb" or a plain name (white, black, red, ...); others draw black.
// Costs time linear in the nodes and edges and the pixels. REQUIRES: placement.Boxes holds a box
// for every node. Raises std::bad_alloc when cairo has no memory for the picture.
// stopIfAsked, when given, is called every few thousand lines and pixel rows drawn or written
// and may raise to end the drawing, which then raises what it raised. mostPixels, when less
// than kMostPicturePixels, draws a smaller picture, and so fewer bytes, a preview's
// (SceneOf).
std::string RenderPng(const ViewGraph& graph, const GraphPlacement& placement,
                      const std::function<void()>& stopIfAsked = {},
                      double mostPixels = kMostPicturePixels);

}  // namespace orbitrelle
