/*
 * Checks the palette by measurement. Colours go from hex text through LabOf into CIELAB, and in
 * pairs through Ciede2000, whose results the distance test holds against fixed thresholds. Those
 * thresholds mean something only if the formula is right, so it has a test of its own with known
 * pairs. The other tests need no distances: they check which colour GroupColour picks at the edges
 * of its ranges, that the two kinds share no colour, and where each hue lies on the colour circle.
 */
#include "view/looks/GroupPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <span>
#include <string>

namespace orbitrelle {
namespace {

struct TLab {
    double L, A, B;
};

// "#rrggbb" in CIELAB under D65.
TLab LabOf(std::string_view colour) {
    double rgb[3];
    for (std::size_t c = 0; c < 3; ++c) {
        // The channels start at characters 1, 3 and 5: in "#d62728" the second is "27", which is
        // 39 / 255.
        const double v = std::stoi(std::string(colour.substr(1 + 2 * c, 2)), nullptr, 16) / 255.0;
        // Undoes the sRGB curve, as the matrix below holds only for linear light.
        rgb[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    // Each sum is divided by that of white, so white comes out as 1, 1, 1 and thus as L 100, A 0,
    // B 0. The row for y already adds up to 1.
    const double x = (0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047;
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = (0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883;
    const auto f = [](double t) {
        // The straight piece replaces the cube root near black, where that grows too steep. Both
        // give 6/29 at the limit, so there is no jump.
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double Ciede2000(const TLab& p, const TLab& q) {
    constexpr double kPi = std::numbers::pi;
    const auto radians = [](double degrees) { return degrees * kPi / 180; };
    const auto pow7 = [](double v) { return std::pow(v, 7); };
    const double cBar = (std::hypot(p.A, p.B) + std::hypot(q.A, q.B)) / 2;
    // Near grey g is close to 0.5, which stretches the A axis by half; for strong colours it falls
    // towards 0.
    const double g = 0.5 * (1 - std::sqrt(pow7(cBar) / (pow7(cBar) + pow7(25))));
    const double a1 = (1 + g) * p.A, a2 = (1 + g) * q.A;
    const double c1 = std::hypot(a1, p.B), c2 = std::hypot(a2, q.B);
    const auto hue = [&](double b, double a) {
        // A grey has no hue; 0 stands in for it, and the checks of c1 * c2 below keep it from
        // counting as a real angle.
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) * 180 / kPi;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.B, a1), h2 = hue(q.B, a2);
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 degrees the difference is -340,
        // which becomes 20.
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dL = q.L - p.L, dC = c2 - c1;
    // The hue difference as a length rather than an angle, so that the same angle counts for less
    // between duller colours.
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));
    const double lBar = (p.L + q.L) / 2, cBarP = (c1 + c2) / 2;
    // With a grey in the pair this sum is simply the other colour's hue, since the grey's is 0.
    double hBar = h1 + h2;
    if (c1 * c2 != 0) {
        // The middle of the shorter arc. For 350 and 10 it is (360 - 360) / 2 = 0, not 180; for
        // 200 and 10 it is (210 + 360) / 2 = 285.
        hBar = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
               : h1 + h2 < 360          ? (h1 + h2 + 360) / 2
                                        : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hBar - 30)) + 0.24 * std::cos(radians(2 * hBar)) +
                     0.32 * std::cos(radians(3 * hBar + 6)) -
                     0.20 * std::cos(radians(4 * hBar - 63));
    const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    const double rC = 2 * std::sqrt(pow7(cBarP) / (pow7(cBarP) + pow7(25)));
    // Lightness differences count most around L 50, where this divisor is 1.
    const double sL = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    const double sC = 1 + 0.045 * cBarP, sH = 1 + 0.015 * cBarP * t;
    // Ties chroma and hue differences together for blues: dTheta peaks at hue 275 and fades
    // quickly to either side, so elsewhere this term is close to 0.
    const double rT = -std::sin(radians(2 * dTheta)) * rC;
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

// Pairs from Sharma, Wu and Dalal's test data, so that the measure below is the real one.
TEST(GroupPalette, MeasuresColourDistanceAsCiede2000) {
    // The third pair has hues 0 and 270, so it exercises both the wrapped difference (-90) and the
    // wrapped mean (315).
    static const struct {
        TLab P, Q;
        double Distance;
    } cases[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
                 {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                 {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
                 {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381}};
    for (const auto& c : cases) EXPECT_NEAR(Ciede2000(c.P, c.Q), c.Distance, 1e-4);
}

double LeastDistance(std::span<const std::string_view> colours) {
    // Larger than any real distance; it is what comes back for fewer than two colours.
    double least = 1e9;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            least = std::min(least, Ciede2000(LabOf(colours[i]), LabOf(colours[j])));
        }
    }
    return least;
}

// Any two of a kind's first 24 hues are told apart at a glance (a CIEDE2000 difference of 10
// or more is plainly another colour); the later ones, met only in graphs of more large groups,
// less clearly but still; users' hues stand apart from items', and every hue from white (no
// group) and from the pale tints of the smaller groups.
TEST(GroupPalette, KeepsTwentyFourGroupsOfAKindApart) {
    // first(24) below needs at least that many hues.
    static_assert(kGroupHues >= 24);
    for (const auto& hues : {kUserGroupColours, kItemGroupColours}) {
        EXPECT_GE(LeastDistance(std::span(hues).first(24)), 13.0);
        EXPECT_GE(LeastDistance(hues), 9.0);
    }
    double across = 1e9;
    for (const std::string_view user : kUserGroupColours) {
        for (const std::string_view item : kItemGroupColours) {
            across = std::min(across, Ciede2000(LabOf(user), LabOf(item)));
        }
    }
    EXPECT_GE(across, 7.0);
    for (const std::string_view pale :
         {kNoGroupColour, kSmallerUserGroupsColour, kSmallerItemGroupsColour}) {
        for (const auto& hues : {kUserGroupColours, kItemGroupColours}) {
            for (const std::string_view hue : hues) {
                EXPECT_GE(Ciede2000(LabOf(pale), LabOf(hue)), 9.0) << pale << " " << hue;
            }
        }
    }
}

TEST(GroupPalette, ColoursAGroupByItsNumberAndItsKind) {
    using enum NodeKind;
    // 30 user groups (numbers 1-30), 26 of them coloured; 60 item groups (31-90), 50 of which
    // would hold 1 % of the items, more than the hues.
    const GroupNumbers numbers{.Count = {30, 60}, .Coloured = {26, 48}};
    // The cases sit on both sides of each limit. User group 26 has rank 25, the last with its own
    // hue, and 27 takes the tint. Item ranks start over at group 31, so 78 has rank 47, the last
    // hue, and 79 the tint. A node of kind Other stays white even with a group number.
    static const struct {
        NodeKind Kind;
        int Group;
        std::string_view Colour;
    } cases[] = {{User, 1, kUserGroupColours[0]},
                 {User, 26, kUserGroupColours[25]},
                 {User, 27, kSmallerUserGroupsColour},
                 {User, -1, kNoGroupColour},
                 {Item, 31, kItemGroupColours[0]},
                 {Item, 78, kItemGroupColours[47]},
                 {Item, 79, kSmallerItemGroupsColour},
                 {Item, -1, kNoGroupColour},
                 {Other, 3, kNoGroupColour}};
    for (const auto& c : cases) {
        EXPECT_EQ(GroupColour(numbers, c.Kind, c.Group), c.Colour) << c.Group;
    }
}

TEST(GroupPalette, UsersAndItemsNeverShareAGroupColour) {
    std::set<std::string_view> users(kUserGroupColours.begin(), kUserGroupColours.end());
    std::set<std::string_view> items(kItemGroupColours.begin(), kItemGroupColours.end());
    users.insert(kSmallerUserGroupsColour);
    items.insert(kSmallerItemGroupsColour);
    // A set drops repeats, so a full count also proves that no colour occurs twice within a kind,
    // its tint included.
    EXPECT_EQ(users.size(), kGroupHues + 1);
    EXPECT_EQ(items.size(), kGroupHues + 1);
    for (const std::string_view colour : users) EXPECT_EQ(items.count(colour), 0u) << colour;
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
        // Equal channels have no hue, and the divisions below would be by zero.
        if (high == low) return -1.0;
        // The strongest channel sets the base (red 0, green 2, blue 4, in steps of 60 degrees) and
        // the other two shift it by up to one step. "#2ca02c" gives 2 + 0, so 120 degrees.
        double h = high == r   ? (g - b) / (high - low)
                   : high == g ? 2 + (b - r) / (high - low)
                               : 4 + (r - g) / (high - low);
        h *= 60;
        // Reds leaning to blue come out negative: "#d62728" gives about -0.3, which becomes 359.7.
        return h < 0 ? h + 360 : h;
    };
    for (const std::string_view colour : kUserGroupColours) {
        const double h = hue(colour);
        // The warm range runs through 0 degrees, so it takes two comparisons joined by "or",
        // whereas the cool one is a single stretch.
        EXPECT_TRUE(h <= 65 || h >= 300) << colour << " hue " << h;
    }
    for (const std::string_view colour : kItemGroupColours) {
        const double h = hue(colour);
        EXPECT_TRUE(h >= 90 && h < 300) << colour << " hue " << h;
    }
}

}  // namespace
}  // namespace orbitrelle
