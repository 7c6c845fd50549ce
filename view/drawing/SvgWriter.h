#pragma once

#include <string>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Appends the picture graph (PictureOf) as one <svg> element, a file of its own or inline in a
// page, drawing its scene (SceneOf, view/drawing/PictureScene.h) as the PNG writer does. Under
// g.viewport: g.edges with a g per run of edges of one kind (class the kind's name, its opacity
// and the look most of its edges have) holding, for each look its edges take, a few paths (their
// own stroke, stroke-width or stroke-dasharray where it differs from the group's, data-edges the
// edges they draw) that draw those edges as short trails end to end, to whole pixels: every edge
// but the joining ones, and none titled, so that a million edges cost some ten bytes each; then
// g.nodes with a g per run of nodes of one kind (class "user", "item" or "other") holding a g per
// node (id "node-i", its label in its title) with a circle, or for an item a square rect, in its
// fill; then g.labels with the labels that fit as text, each with its node in data-node; then
// g.legend. Other numbers are written to a tenth of a pixel without trailing zeros. All text is
// escaped. REQUIRES: placement.Boxes holds a box for every node.
void AppendSvg(std::string& out, const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
