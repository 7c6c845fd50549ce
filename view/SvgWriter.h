#pragma once

#include <string>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// Appends the picture graph (PictureOf) as one <svg> element, a file of its own or inline in a
// page, drawing its scene (SceneOf, view/PictureScene.h) as the PNG writer does. Under
// g.viewport: g.edges with a g per edge kind (class the kind's name, its opacity) holding one
// line.edge per drawn edge (every edge but the joining ones), its ends in data-source and
// data-target (node indices), its label in data-label and, with the ends' labels, in its title;
// then g.nodes with one g.node per node (class "node user", "node item" or "node other", id
// "node-i", its label in data-label and title) holding a circle, or for an item a square rect;
// then g.labels with the labels that fit as text, each with its node in data-node; then
// g.legend. All text is escaped. REQUIRES: placement.Boxes holds a box for every node.
void AppendSvg(std::string& out, const ViewGraph& graph, const GraphPlacement& placement);

}  // namespace orbitrelle
