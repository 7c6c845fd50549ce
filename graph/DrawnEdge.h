#pragma once

#include <string>
#include <string_view>

#include "graph/AppendDecimal.h"
#include "graph/DocumentFormat.h"
#include "platform/Conversions.h"

namespace orbitrelle {

// Appends the line of an edge drawn one unit wide from node sourcePrefix + source to node
// targetPrefix + target, with its label (text inserted as it is).
inline void AppendDrawnEdge(std::string& line, std::string_view sourcePrefix, int source,
                            std::string_view targetPrefix, int target, std::string_view label,
                            std::string_view lineStyle, std::string_view colour) {
    line += kEdgeOpen;
    line += sourcePrefix;
    AppendDecimal(line, source);
    line += kEdgeTarget;
    line += targetPrefix;
    AppendDecimal(line, target);
    line += kEdgeLabel;
    line += label;
    line += kJoined<kEdgeWidthAttribute, kDrawnLineWidth, kEdgeStyleAttribute>;
    line += lineStyle;
    line += kEdgeColour;
    line += colour;
    line += kEdgeClose;
}

// Sets line to the edge of a similarity between nodes prefix + source and prefix + target,
// labelled with the value to two decimals (label is the buffer for the label's text).
inline void AppendSimilarityEdge(std::string& line, std::string& label, std::string_view prefix,
                                 int source, int target, double value, char separator,
                                 std::string_view lineStyle, std::string_view colour) {
    label.clear();
    AppendFixed2(label, value, separator);
    line.clear();
    AppendDrawnEdge(line, prefix, source, prefix, target, label, lineStyle, colour);
}

}  // namespace orbitrelle
