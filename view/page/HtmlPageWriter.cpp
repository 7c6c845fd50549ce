/*
 * Writes the page front to back into one string. The graph's JSON comes before the viewer script,
 * so the element that holds it is already parsed when the script runs.
 */
#include "view/page/HtmlPageWriter.h"

#include "platform/MarkupEscape.h"
#include "view/page/PageAssets.h"
#include "view/page/PagePayload.h"

namespace orbitrelle {

void AppendHtmlPage(std::string& out, const ViewGraph& graph, const GraphPlacement& placement) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; ";
    out += "style-src 'sha256-";
    // The browser hashes the exact text between the tags, so not even a line break may be added
    // around the style sheet or the script below.
    out += kViewerStyleHash;
    out += "'; script-src 'sha256-";
    out += kViewerScriptHash;
    out += "'\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>";
    AppendMarkupEscaped(out, graph.Id);
    out += " \xE2\x80\x93 Orbitrelle graph</title>\n<style>";
    out += kViewerStyle;
    out += "</style>\n</head>\n<body>\n";
    out += kViewerBody;
    out += "<script type=\"application/json\" id=\"graph-data\">";
    AppendPagePayload(out, graph, placement);
    out += "</script>\n<script>";
    out += kViewerScript;
    out += "</script>\n</body>\n</html>\n";
}

}  // namespace orbitrelle
