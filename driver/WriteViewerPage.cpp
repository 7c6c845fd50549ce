#include "driver/WriteViewerPage.h"

#include <string>

#include "platform/MarkupEscape.h"

namespace orbitrelle {

namespace {

// The file name as the relative URL that the applet resolves: the bytes that a URL cannot hold
// as they stand (", <, >, %, #, and the controls) percent-encoded, every other byte unchanged.
// Only ASCII is replaced, with ASCII, so the name stays UTF-8 or not as it was.
std::string AsUrl(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '%' || c == '#') {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        } else {
            url += byte;
        }
    }
    return url;
}

}  // namespace

void WriteViewerPage(TStringList& lines, std::string_view graphId, std::string_view graphFileName) {
    std::string title = "    <title>";
    AppendMarkupEscaped(title, graphId, kGraphXmlEscaping);
    title += "</title>";

    std::string parameter = "      <param name=\"file\" value=\"";
    AppendMarkupEscaped(parameter, AsUrl(graphFileName), kGraphXmlEscaping);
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
