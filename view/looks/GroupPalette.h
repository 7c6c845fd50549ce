#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// The colours of the nodes, for the page (which gets them in its payload) and the pictures
// alike. Users' groups take warm hues and items' groups cool ones, so that no user group shares
// a colour with an item group. Each list starts with eight hand-picked hues; every later one is
// the candidate of its side's hues (a 16-level sRGB grid, lightness 28 to 85, chroma 25 or more)
// farthest by CIEDE2000 from those before it, from the white of no group and the pale tints,
// and from the other kind's colours; so that however many groups a graph has, the first ones stand
// apart as the palette allows (24 of a kind at least 13 apart). The groups of a kind past those
// with a colour of their own (GroupNumbers::Coloured) share a pale tint of the kind; a node of
// either kind in no group is white, drawn as an outline, apart from every group. Without groups
// (or when the page colours by kind), users, items and other nodes take one colour each.
// Colours are "#rrggbb".
inline constexpr std::size_t kGroupHues = 48;
inline constexpr std::array<std::string_view, kGroupHues> kUserGroupColours = {
    "#d62728", "#ff7f0e", "#8c564b", "#e7298a", "#e6b422", "#7f0000", "#f4a582", "#bcbd22",
    "#555500", "#ffaadd", "#772266", "#888855", "#996600", "#ff7788", "#aa0044", "#aa7799",
    "#664411", "#cccc99", "#bb7755", "#bb00aa", "#aa4400", "#bb9966", "#ff4400", "#ffbbbb",
    "#ff66cc", "#885577", "#ff0055", "#bb7777", "#aa8800", "#663344", "#ffaa44", "#777700",
    "#aa5566", "#ee00cc", "#eecc99", "#cc6600", "#886644", "#ee6655", "#cc8822", "#999922",
    "#dd88aa", "#773300", "#883333", "#aa3377", "#aa2211", "#cc6688", "#cc5555", "#776633",
};
inline constexpr std::array<std::string_view, kGroupHues> kItemGroupColours = {
    "#1f77b4", "#2ca02c", "#17becf", "#6a51a3", "#9ecae1", "#005a32", "#98df8a", "#08306b",
    "#ee55ff", "#aa99cc", "#448877", "#0000ee", "#00eecc", "#7777ff", "#aa00ff", "#00aaff",
    "#007788", "#117700", "#880099", "#1155ee", "#88aa77", "#00bb88", "#eebbff", "#005577",
    "#7777aa", "#aa66bb", "#99aaff", "#00ee00", "#2299bb", "#88ccbb", "#bb88ff", "#ccccff",
    "#668855", "#3388ff", "#553377", "#00cc55", "#008855", "#22ccff", "#00ee99", "#225500",
    "#335599", "#00aa99", "#7755ee", "#9944aa", "#00dddd", "#2233aa", "#7733cc", "#006666",
};
inline constexpr std::string_view kSmallerUserGroupsColour = "#e9d8cc";
inline constexpr std::string_view kSmallerItemGroupsColour = "#ccd9e6";
inline constexpr std::string_view kNoGroupColour = "#ffffff";
// Users, items, other nodes.
inline constexpr std::array<std::string_view, 3> kKindColours = {"#ec6f9d", "#5b8def", "#9a9fa8"};

// The colour of group number `group` (kNoGroup for none) of a user or an item, in a grouping
// numbered as `numbers` says.
std::string_view GroupColour(const GroupNumbers& numbers, NodeKind kind, int group);

}  // namespace orbitrelle
