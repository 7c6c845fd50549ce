#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "view/ViewGraph.h"

namespace orbitrelle {

// The colours of the nodes, for the page (which gets them in its payload) and the pictures
// alike. Users' groups take warm hues and items' groups cool ones, so that no user group shares
// a colour with an item group; each kind's groups past its hues share a pale tint of the kind;
// a node of either kind in no group is white, drawn as an outline, apart from every group.
// Without groups (or when the page colours by kind), users, items and other nodes take one
// colour each. Colours are "#rrggbb".
inline constexpr std::size_t kGroupHues = 8;
inline constexpr std::array<std::string_view, kGroupHues> kUserGroupColours = {
    "#d62728", "#ff7f0e", "#8c564b", "#e7298a", "#e6b422", "#7f0000", "#f4a582", "#bcbd22"};
inline constexpr std::array<std::string_view, kGroupHues> kItemGroupColours = {
    "#1f77b4", "#2ca02c", "#17becf", "#6a51a3", "#9ecae1", "#005a32", "#98df8a", "#08306b"};
inline constexpr std::string_view kSmallerUserGroupsColour = "#e9d8cc";
inline constexpr std::string_view kSmallerItemGroupsColour = "#ccd9e6";
inline constexpr std::string_view kNoGroupColour = "#ffffff";
// Users, items, other nodes.
inline constexpr std::array<std::string_view, 3> kKindColours = {"#ec6f9d", "#5b8def", "#9a9fa8"};

// The colour of group `group` (0 the largest, -1 none) of a user or an item.
std::string_view GroupColour(NodeKind kind, int group);

}  // namespace orbitrelle
