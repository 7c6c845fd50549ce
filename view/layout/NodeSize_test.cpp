#include "view/layout/NodeSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orbitrelle {
namespace {

TEST(NodeSize, GrowsWithTheLabelFromTheSmallestNode) {
    // Labels by rising width; the first two fit in the smallest node.
    const std::vector<const char*> labels = {"",
                                             "ij",
                                             "Bo",
                                             "Bob",
                                             "I0001",
                                             "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2",
                                             "WWWWWWWWWWWWWWWWWWWW"};
    const NodeBox smallest = NodeSizeFor("");
    EXPECT_DOUBLE_EQ(smallest.Width, 0.3 * 72);
    EXPECT_DOUBLE_EQ(NodeSizeFor("ij").Width, smallest.Width);
    for (std::size_t i = 1; i < labels.size(); ++i) {
        const NodeBox box = NodeSizeFor(labels[i]);
        EXPECT_EQ(box.Height, smallest.Height) << labels[i];
        if (i >= 2) {
            EXPECT_GT(box.Width, NodeSizeFor(labels[i - 1]).Width) << labels[i];
        }
    }
    // A character outside ASCII counts once however many bytes it takes.
    EXPECT_DOUBLE_EQ(NodeSizeFor("caf\xC3\xA9").Width,
                     NodeSizeFor("cafe").Width + (1303.0 - 1260) / 2048 * 10 * std::sqrt(2.0));
}

}  // namespace
}  // namespace orbitrelle
