#pragma once

#include <string_view>

#include "graph/DocumentFormat.h"

namespace orbitrelle {

// How the graph document names and draws each kind of node and edge: the same in the run on
// tables and the run on lists, and the node names' prefixes are how a reader tells users from
// items.
struct TNodeLook {
    std::string_view Prefix;
    std::string_view LineColour;
    std::string_view FillColour;
    std::string_view Image;
};

inline constexpr TNodeLook kUserNodes = {kUserPrefix, "#000000", "#ffdddd", "row_image.png"};
inline constexpr TNodeLook kItemNodes = {kItemPrefix, "#000000", "#ddddff", "column_image.png"};
// Nodes refer to no data.
inline constexpr std::string_view kNoDataReference = "";

inline constexpr std::string_view kUserEdgeColour = "#ff0000";
inline constexpr std::string_view kItemEdgeColour = "#0000ff";
inline constexpr std::string_view kBetweenEdgeColour = "#bbbbbb";
inline constexpr std::string_view kEdgeLineStyle = "line";

}  // namespace orbitrelle
