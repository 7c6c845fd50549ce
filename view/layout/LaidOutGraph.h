#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "view/layout/GraphPlacement.h"
#include "view/reading/StrongestSimilarityEdges.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// A graph document as the viewer draws it: read, grouped and laid out.
struct LaidOutGraph {
    // The drawn graph: the strongest similarity edges asked for (LeftOutEdges counts the rest).
    ViewGraph Graph;
    // The weaker similarity edges, when they were set aside rather than left unread:
    // PutBack(Graph, SetAside) makes the whole graph, with the groups and places of the drawn one,
    // as GraphML wants it.
    TLeftOutEdges SetAside;
    GraphPlacement Placement;
};

// The viewer's steps, in their order.
enum class ViewStep { Reading, Grouping, LayingOut };

// What a step does, as a console line or an error message continues it: "reading", "finding
// groups of similar nodes", "laying out the graph".
std::string_view DescriptionOf(ViewStep step);

// The same with a capital, as a phase line starts: "Reading", "Finding groups of similar nodes".
std::string HeadingOf(ViewStep step);

// Runs a step: calls work once, around it whatever the caller reports of it (a phase line, what
// memory running out means there). `laid` is the graph as far as it is made, this step's part
// once work returned.
using ViewStepRunner =
    std::function<void(ViewStep step, const LaidOutGraph& laid, const std::function<void()>& work)>;

// The one order of the viewer's steps from a document to its drawing: read(most) reads the
// document keeping its `most` strongest similarity edges (ReadGraphXmlFile, ReadGraphXmlText),
// given mostSimilarityEdges, or with setAside every edge, the weaker past mostSimilarityEdges then
// moved into SetAside; then FindCommunities; then LayOutGraph. Pictures take PictureOf(Graph)
// after. Each step runs through runStep; the layout calls stopIfAsked, when given, between its
// steps (LayOutGraph). Raises what read, the steps and stopIfAsked raise (std::bad_alloc when
// memory runs out). Cost: that of the reader, the grouping and the layout.
LaidOutGraph ReadGroupAndLayOut(const std::function<ViewGraph(std::size_t most)>& read,
                                std::size_t mostSimilarityEdges, bool setAside,
                                const ViewStepRunner& runStep,
                                const std::function<void()>& stopIfAsked = {});

}  // namespace orbitrelle
