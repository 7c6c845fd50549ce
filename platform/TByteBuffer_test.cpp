#include "platform/TByteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orbitrelle {
namespace {

TEST(TByteBufferTest, KeepsItsBytesThroughGrowthAndMoves) {
    // Past the size from which a buffer has a mapping of its own, and on through its growth.
    TByteBuffer buffer;
    std::string expected;
    for (int i = 0; expected.size() < (std::size_t{40} << 20); ++i) {
        const std::string piece = std::to_string(i) + ",";
        buffer.Append(piece);
        expected += piece;
        if (i == 20000) {
            ASSERT_EQ(buffer.View(), expected);
        }
    }
    EXPECT_EQ(buffer.View(), expected);
    buffer.Reserve(buffer.Capacity() + 1);
    EXPECT_EQ(buffer.View(), expected);

    TByteBuffer moved(std::move(buffer));
    EXPECT_EQ(moved.View(), expected);
    EXPECT_EQ(buffer.Size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
    buffer = std::move(moved);
    EXPECT_EQ(buffer.View(), expected);

    buffer.Clear();
    buffer.Append("x");
    EXPECT_EQ(buffer.View(), "x");
}

}  // namespace
}  // namespace orbitrelle
