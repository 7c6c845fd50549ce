/*
 * Checks through a capture string that progress figures carry their backspaces and that the
 * line-start flag follows the last byte written.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

TEST(ConsoleTest, WritesProgressFiguresAsTheyShow) {
    std::string captured;
    TConsole console(&captured);
    EXPECT_TRUE(console.AtLineStart());
    console.Write("(2/7) Adding users' nodes:  0.00%");
    EXPECT_FALSE(console.AtLineStart());
    console.Progress(0);
    // 3 / 7 * 100 is 42.857..., which %5.2f rounds to 42.86.
    console.Progress(3.0 / 7 * 100);
    console.FinalProgress();
    EXPECT_TRUE(console.AtLineStart());
    EXPECT_EQ(captured,
              "(2/7) Adding users' nodes:  0.00%\b\b\b\b\b\b 0.00%\b\b\b\b\b\b42.86%"
              "\b\b\b\b\b\b100.00%\n");
}

}  // namespace
}  // namespace orbitrelle
