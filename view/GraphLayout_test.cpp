#include "view/GraphLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "view/GraphXmlReader.h"
#include "view/ViewFiles.h"

namespace orbitrelle {
namespace {

TEST(GraphLayout, PlacesEveryNodeOnTheCanvasWithoutOverlaps) {
    ViewGraph graph = ReadGraphXml(ReadViewFile(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
    graph.Nodes[2].Label = "a label much longer than the others";
    const GraphPlacement placement = LayOutGraph(graph);

    ASSERT_EQ(placement.Boxes.size(), graph.Nodes.size());
    for (std::size_t i = 0; i < placement.Boxes.size(); ++i) {
        const NodeBox& box = placement.Boxes[i];
        EXPECT_GE(box.X - box.Width / 2, 0) << i;
        EXPECT_GE(box.Y - box.Height / 2, 0) << i;
        EXPECT_LE(box.X + box.Width / 2, placement.Width) << i;
        EXPECT_LE(box.Y + box.Height / 2, placement.Height) << i;
        EXPECT_GT(box.Height, 10) << i;
        for (std::size_t j = 0; j < i; ++j) {
            const NodeBox& other = placement.Boxes[j];
            // Ellipses that overlap have centres closer than their half-axes on some axis.
            const bool apartX = std::abs(box.X - other.X) >= (box.Width + other.Width) / 2 - 1;
            const bool apartY = std::abs(box.Y - other.Y) >= (box.Height + other.Height) / 2 - 1;
            EXPECT_TRUE(apartX || apartY) << i << " overlaps " << j;
        }
    }
    // Each node is sized to its label.
    EXPECT_GT(placement.Boxes[2].Width, 2 * placement.Boxes[0].Width);
}

}  // namespace
}  // namespace orbitrelle
