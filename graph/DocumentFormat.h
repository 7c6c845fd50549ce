#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace orbitrelle {

// The graph document's lines, as the writers here put them together and the viewer's line
// reader takes them apart: one home, so that a change to the writing cannot silently send every
// document off the reader's fast path. The pieces of a line stand in its order; a value (in
// capitals below) goes between two pieces, and each piece after a value starts with the quote
// or the markup that ends it.

// The frame: seven head lines (the graph line carries the id), the body, two tail lines.
inline constexpr std::string_view kDeclarationLine = "<?xml version=\"1.0\"?>";
inline constexpr std::string_view kDoctypeLine = "<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">";
inline constexpr std::string_view kRootOpenLine = "<GraphXML>";
inline constexpr std::string_view kGraphOpen = "  <graph id=\"";  // ID
inline constexpr std::string_view kGraphOpenEnd = "\">";
inline constexpr std::string_view kGraphCloseLine = "  </graph>";
inline constexpr std::string_view kRootCloseLine = "</GraphXML>";

// A node line: kNodeOpen NAME kNodeLabel LABEL kNodeLineColour COLOUR kNodeLineEnd, then
// optionally kNodeFill with kNodeFillColour COLOUR kQuote and/or kNodeFillImage IMAGE kQuote and
// kNodeFillEnd, then kNodeStyleEnd, optionally kNodeReference REFERENCE kNodeReferenceEnd, then
// kNodeClose.
inline constexpr std::string_view kNodeOpen = "    <node name=\"";
inline constexpr std::string_view kNodeLabel = "\"><label>";
inline constexpr std::string_view kNodeLineColour = "</label><style><line colour=\"";
inline constexpr std::string_view kNodeLineEnd = "\" />";
inline constexpr std::string_view kNodeFill = "<fill";
inline constexpr std::string_view kNodeFillColour = " colour=\"";
inline constexpr std::string_view kNodeFillImage = " xlink:href=\"";
inline constexpr std::string_view kNodeFillEnd = " />";
inline constexpr std::string_view kNodeStyleEnd = "</style>";
inline constexpr std::string_view kNodeReference = "<dataref><ref xlink:show=\"new\" xlink:href=\"";
inline constexpr std::string_view kNodeReferenceEnd = "\" /></dataref>";
inline constexpr std::string_view kNodeClose = "</node>";
inline constexpr std::string_view kQuote = "\"";

// An edge line: kEdgeOpen SOURCE kEdgeTarget (kJoiningEdgeTarget on joining edges) TARGET
// kEdgeLabel LABEL kEdgeWidthAttribute WIDTH kEdgeStyleAttribute STYLE kEdgeColour COLOUR
// kEdgeClose.
inline constexpr std::string_view kEdgeOpen = "    <edge source=\"";
inline constexpr std::string_view kEdgeTarget = "\" target =\"";
inline constexpr std::string_view kJoiningEdgeTarget = "\" target=\"";
inline constexpr std::string_view kEdgeLabel = "\"><label>";
inline constexpr std::string_view kEdgeWidthAttribute = "</label><style><line linewidth=\"";
inline constexpr std::string_view kEdgeStyleAttribute = "\" linestyle=\"";
inline constexpr std::string_view kEdgeColour = "\" colour=\"";
inline constexpr std::string_view kEdgeClose = "\" /></style></edge>";

// Users are the nodes named kUserPrefix and a number from 0, items kItemPrefix and a number.
inline constexpr std::string_view kUserPrefix = "row_";
inline constexpr std::string_view kItemPrefix = "column_";

// The joining edges, which only chain a kind's components together, are the edges of line
// width 0 (kJoiningEdgeWidth as a number); they are drawn dotted, white, without a label.
inline constexpr std::string_view kJoiningLineWidth = "0";
inline constexpr double kJoiningEdgeWidth = 0;
inline constexpr std::string_view kJoiningLineStyle = "dotted";
inline constexpr std::string_view kJoiningColour = "white";
// Other edges are drawn one unit wide.
inline constexpr std::string_view kDrawnLineWidth = "1";

// Pieces joined into one at compile time, so that a line that always has them side by side
// takes them in one append: kJoined<kEdgeWidthAttribute, kDrawnLineWidth, kEdgeStyleAttribute>.
template <const std::string_view&... Pieces>
struct TJoinedPieces {
    static constexpr std::size_t Size = (Pieces.size() + ...);
    static constexpr std::array<char, Size> Chars = [] {
        std::array<char, Size> chars{};
        std::size_t at = 0;
        ((std::copy(Pieces.begin(), Pieces.end(), chars.begin() + static_cast<std::ptrdiff_t>(at)),
          at += Pieces.size()),
         ...);
        return chars;
    }();
};
template <const std::string_view&... Pieces>
inline constexpr std::string_view kJoined{TJoinedPieces<Pieces...>::Chars.data(),
                                          TJoinedPieces<Pieces...>::Size};

}  // namespace orbitrelle
