/*
 * Puts the fixed opening and closing lines around a document's body, so the head must reach the
 * sink first and the tail last.
 */
#include "graph/DocumentFrame.h"

#include <string>

#include "graph/DocumentFormat.h"
#include "platform/MarkupEscape.h"

namespace orbitrelle {

void WriteDocumentHead(TLineSink& document, std::string_view graphId) {
    document.AddLine(kDeclarationLine);
    document.AddLine("");
    document.AddLine(kDoctypeLine);
    document.AddLine("");
    document.AddLine(kRootOpenLine);
    std::string graphLine(kGraphOpen);
    // Only the id is escaped: the pieces around it are markup and must stay as they are.
    AppendMarkupEscaped(graphLine, graphId, kGraphXmlEscaping);
    graphLine += kGraphOpenEnd;
    document.AddLine(graphLine);
    document.AddLine("");
}

void WriteDocumentTail(TLineSink& document) {
    // The graph element closes before the root that contains it.
    document.AddLine(kGraphCloseLine);
    document.AddLine(kRootCloseLine);
}

}  // namespace orbitrelle
