#include "platform/TByteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orbitrelle {
namespace {

TEST(TByteBufferTest, KeepsItsBytesThroughGrowthAndMoves) {
    TByteBuffer buffer;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        buffer.Append(piece);
        expected += piece;
    }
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
