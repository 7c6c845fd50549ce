#include "graph/DocumentFrame.h"

#include <string>

#include "platform/MarkupEscape.h"

namespace orbitrelle {

void WriteDocumentHead(TStringList& document, std::string_view graphId) {
    document.Add("<?xml version=\"1.0\"?>");
    document.Add("");
    document.Add("<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">");
    document.Add("");
    document.Add("<GraphXML>");
    std::string graphLine = "  <graph id=\"";
    AppendMarkupEscaped(graphLine, graphId, kGraphXmlEscaping);
    graphLine += "\">";
    document.Add(graphLine);
    document.Add("");
}

void WriteDocumentTail(TStringList& document) {
    document.Add("  </graph>");
    document.Add("</GraphXML>");
}

}  // namespace orbitrelle
