#include "driver/WriteViewerPage.h"

#include <string>

#include "platform/MarkupEscape.h"

namespace orbitrelle {

void WriteViewerPage(TStringList& lines, std::string_view graphId, std::string_view graphFileName) {
    std::string title = "    <title>";
    AppendMarkupEscaped(title, graphId, kGraphXmlEscaping);
    title += "</title>";

    std::string parameter = "      <param name=\"file\" value=\"";
    AppendMarkupEscaped(parameter, graphFileName, kGraphXmlEscaping);
    parameter += "\">";

    lines.Add("<html>");
    lines.Add("  <header>");
    lines.Add(title);
    lines.Add("  </header>");
    lines.Add("  <body>");
    lines.Add(
        "    <applet code=\"hypergraph.applications.hexplorer.HExplorerApplet\" "
        "align=\"baseline\" archive=\"hyperapplet.jar\" width=\"640\" height=\"480\">");
    lines.Add(parameter);
    lines.Add("    </applet>");
    lines.Add("  </body>");
    lines.Add("</html>");
}

}  // namespace orbitrelle
