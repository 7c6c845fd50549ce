#include "driver/WriteViewerPage.h"

#include <string>

#include "platform/MarkupEscape.h"

namespace orbitrelle {

namespace {

// The file name as the relative URL that the applet resolves: every byte but the unreserved
// ones (A-Z a-z 0-9 - . _ ~) percent-encoded in upper-case hex, since the applet's URL parser
// refuses a blank, a byte above ASCII or a backslash, and takes "?" for a query and "c:" for a
// scheme. Each byte of the name is encoded as it is, UTF-8 or not.
std::string AsUrl(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    url.reserve(name.size());
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            url += byte;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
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
