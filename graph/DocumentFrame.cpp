/*
 * Writes the fixed lines that enclose a graph's nodes and edges. The head leaves the GraphXML and
 * graph elements open and the tail closes them, so both must go to the same sink, around the
 * blocks.
 */
#include "graph/DocumentFrame.h"

#include <string>

#include "platform/MarkupEscape.h"

namespace orbitrelle {

void WriteDocumentHead(TLineSink& document, std::string_view graphId) {
    document.AddLine("<?xml version=\"1.0\"?>");
    document.AddLine("");
    document.AddLine("<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">");
    document.AddLine("");
    document.AddLine("<GraphXML>");
    std::string graphLine = "  <graph id=\"";
    AppendMarkupEscaped(graphLine, graphId, kGraphXmlEscaping);
    graphLine += "\">";
    document.AddLine(graphLine);
    document.AddLine("");
}

void WriteDocumentTail(TLineSink& document) {
    document.AddLine("  </graph>");
    document.AddLine("</GraphXML>");
}

}  // namespace orbitrelle
