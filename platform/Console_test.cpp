#include "platform/Console.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

TEST(ConsoleTest, WritesProgressFiguresAsTheyShow) {
    std::string captured;
    TConsole console(&captured);
    EXPECT_TRUE(console.AtLineStart());
    console.PhaseStarted("(2/7)", "Adding users' nodes");
    EXPECT_FALSE(console.AtLineStart());
    console.PhaseProgress(0);
    console.PhaseProgress(3.0 / 7 * 100);
    console.PhaseEnded();
    EXPECT_TRUE(console.AtLineStart());
    EXPECT_EQ(captured,
              "(2/7) Adding users' nodes:  0.00%\b\b\b\b\b\b 0.00%\b\b\b\b\b\b42.86%"
              "\b\b\b\b\b\b100.00%\n");
    captured.clear();
    // Figures given at once go out in one write, as those given one by one.
    const double figures[] = {12.5, 99.999};
    console.PhaseStarted("", "Reading");
    console.PhaseProgress(figures);
    EXPECT_EQ(captured, "Reading:  0.00%\b\b\b\b\b\b12.50%\b\b\b\b\b\b100.00%");
}

}  // namespace
}  // namespace orbitrelle
