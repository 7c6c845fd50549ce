/*
 * Takes a graph from its reader through grouping to layout, each stage run inside the caller's
 * step runner. The stages fill one shared result: reading makes its graph, grouping works on that
 * graph in place, and the layout turns the grouped graph into a placement, so their order matters.
 */
#include "view/layout/LaidOutGraph.h"

#include <string>

#include "platform/AsciiCase.h"
#include "view/grouping/Communities.h"
#include "view/layout/GraphLayout.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {

std::string_view DescriptionOf(ViewStep step) {
    switch (step) {
        case ViewStep::Reading:
            return "reading";
        case ViewStep::Grouping:
            return "finding groups of similar nodes";
        case ViewStep::LayingOut:
            return "laying out the graph";
    }
    return {};
}

std::string HeadingOf(ViewStep step) {
    std::string heading(DescriptionOf(step));
    heading[0] = AsciiUpper(heading[0]);
    return heading;
}

LaidOutGraph ReadGroupAndLayOut(const std::function<ViewGraph(std::size_t most)>& read,
                                std::size_t mostSimilarityEdges, bool setAside,
                                const ViewStepRunner& runStep,
                                const std::function<void()>& stopIfAsked) {
    LaidOutGraph laid;
    runStep(ViewStep::Reading, laid, [&] {
        // Setting aside needs every edge read first: what the reader leaves out could not be moved
        // into SetAside.
        laid.Graph = read(setAside ? kEverySimilarityEdge : mostSimilarityEdges);
        if (setAside)
            laid.SetAside = TakeOutWeakestSimilarityEdges(laid.Graph, mostSimilarityEdges);
    });
    runStep(ViewStep::Grouping, laid, [&] { FindCommunities(laid.Graph); });
    runStep(ViewStep::LayingOut, laid,
            [&] { laid.Placement = LayOutGraph(laid.Graph, stopIfAsked); });
    return laid;
}

}  // namespace orbitrelle
