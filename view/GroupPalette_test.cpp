#include "view/GroupPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace orbitrelle {
namespace {

// Every colour a user or an item can take as a member of a group, the smaller ones included.
std::set<std::string_view> GroupColoursOf(NodeKind kind) {
    std::set<std::string_view> colours;
    for (int group = 0; group < 3 * static_cast<int>(kGroupHues); ++group) {
        colours.insert(GroupColour(kind, group));
    }
    return colours;
}

TEST(GroupPalette, UsersAndItemsNeverShareAGroupColourAndNoGroupStandsApart) {
    const std::set<std::string_view> users = GroupColoursOf(NodeKind::User);
    const std::set<std::string_view> items = GroupColoursOf(NodeKind::Item);
    // Each kind's hues, one a group, and its smaller groups' tint.
    EXPECT_EQ(users.size(), kGroupHues + 1);
    EXPECT_EQ(items.size(), kGroupHues + 1);
    for (const std::string_view colour : users) EXPECT_EQ(items.count(colour), 0u) << colour;
    EXPECT_EQ(GroupColour(NodeKind::User, -1), kNoGroupColour);
    EXPECT_EQ(GroupColour(NodeKind::Item, -1), kNoGroupColour);
    EXPECT_EQ(users.count(kNoGroupColour) + items.count(kNoGroupColour), 0u);
}

// Hues that read as warm (users) and cool (items): red to yellow against green to violet.
TEST(GroupPalette, UsersTakeWarmHuesAndItemsCoolOnes) {
    const auto hue = [](std::string_view colour) {
        const auto channel = [&](std::size_t at) {
            return std::stoi(std::string(colour.substr(at, 2)), nullptr, 16) / 255.0;
        };
        const double r = channel(1), g = channel(3), b = channel(5);
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        if (high == low) return -1.0;
        double h = high == r   ? (g - b) / (high - low)
                   : high == g ? 2 + (b - r) / (high - low)
                               : 4 + (r - g) / (high - low);
        h *= 60;
        return h < 0 ? h + 360 : h;
    };
    for (const std::string_view colour : kUserGroupColours) {
        const double h = hue(colour);
        EXPECT_TRUE(h <= 65 || h >= 300) << colour << " hue " << h;
    }
    for (const std::string_view colour : kItemGroupColours) {
        const double h = hue(colour);
        EXPECT_TRUE(h >= 90 && h < 300) << colour << " hue " << h;
    }
}

}  // namespace
}  // namespace orbitrelle
