#pragma once

#include <string>
#include <string_view>

#include "view/layout/GraphPlacement.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// A page carries at most this many user-item edges (12 MB of its arrays), enough for every
// rating of the ml1m shape.
inline constexpr std::size_t kMostPageUserItemEdges = 1'500'000;

// Appends the graph as the page's script reads it: one JSON object whose arrays are packed
// little-endian in base64 (names as the script knows them):
//   id, width, height     the graph id and the canvas of the placement, in points
//   positions             Float32 x, y per node (y down)
//   kinds                 Uint8 per node: 0 user, 1 item, 2 other
//   communities           Int32 per node, its group number (GroupNumbers, view/reading/ViewGraph.h:
//   users'
//                         groups from 1, items' after them, -1 none), present only when some
//                         node has a group
//   communityGroups       with communities: {"count": [users' groups, items' groups],
//                         "coloured": [of each, how many take a colour of their own]}, so that
//                         group g of kind k has palette.groups[k][g - first] where g - first is
//                         below coloured[k] (first 1 for users, count[0] + 1 for items), the
//                         smaller tint else
//   ratingCommunities     Int32 per node, its group on the user-item edges, numbered likewise,
//                         present only when some node has one
//   ratingCommunityGroups with ratingCommunities, as communityGroups
//   labels                the node labels, a JSON array of strings
//   ids                   where some node has a data reference (ViewNode::Reference, which
//                         orbitrelle --lists gives a node labelled by a label file its id in),
//                         each node's, a JSON array of strings, null for a node without one
//   names                 the node names (ViewNode::Name), in runs, a JSON array: [prefix, first,
//                         count] for count >= 2 names prefix + first, prefix + (first + 1), ...
//                         (decimal numbers, no leading zero, at most 15 digits), a string for a
//                         name in no run; the main program's names are two runs
//   palette               the colours of view/looks/GroupPalette.h: groups (the users' list, the
//                         items'), smaller (the tint of each kind's groups past those coloured),
//                         none (in no group), kinds (users, items, other nodes), each "#rrggbb"
//   userItemHiddenAbove   kAllUserItemEdgesUpTo: more user-item edges start hidden
//   edgeKinds             the names (EdgeKindName) of kDrawnEdgeKinds, in their order
//   edgeLooks             how the page draws them (view/looks/EdgeLooks.h): {"names": the
//                         panel's (EdgeLegendName), "colours": PageEdgeColour, both in the order
//                         of edgeKinds, "drawOrder": the kinds' names from the bottom up,
//                         "wideEdgesUpTo", "fadeScale", "similarityFade" and "otherFade":
//                         [least, most] opacity}
//   degrees               Uint32 per node: its edges in the document but the joining ones (a
//                         loop twice), those the page leaves out included
//   edgeCounts            drawn edges of each kind, in that order
//   ends                  Uint32 source, target per drawn edge, the kinds in that order, each
//                         kind of similarity edge by rising weight (a label that is no number
//                         counts as -infinity), others in document order; joining edges are left
//                         out
//   weights               Float32 per similarity edge, in the order of ends
//   leftOutEdges          ViewGraph::LeftOutEdges
// and when the graph has more than mostUserItemEdges user-item edges, of which ends then carries
// only FewUserItemEdgesOfEachNode (view/layout/LayoutEdges.h), as many of each node's as keeps to
// it:
//   userItemEdges         the user-item edges of the graph
//   userItemPerNode       how many of each user's and each item's the page carries at most
//   userItemLinks         Uint32 per node: its user-item edges in the graph
// The text is safe inside a <script type="application/json"> element: no label can close it
// or open a comment there. Time and memory grow with the nodes and edges.
void AppendPagePayload(std::string& out, const ViewGraph& graph, const GraphPlacement& placement,
                       std::size_t mostUserItemEdges = kMostPageUserItemEdges);

// Appends text as a JSON string, quotes included, with < > & U+2028 U+2029 and every control
// character as \u escapes, so that it is inert in an HTML script element; other bytes as they
// are.
void AppendScriptSafeJsonString(std::string& out, std::string_view text);

// Appends bytes in base64 (RFC 4648, with padding).
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace orbitrelle
