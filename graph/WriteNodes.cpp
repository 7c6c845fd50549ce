/*
 * Turns a list of labels into graph XML, one line for each node. The table overload only supplies
 * the row count and a lookup of row names; the callback overload does the writing. There each
 * node's markup is built in one reused string and handed to the document, while the progress
 * figures gather in a second string that reaches the console in larger pieces.
 */
#include "graph/WriteNodes.h"

#include <string>

#include "graph/AppendDecimal.h"
#include "platform/MarkupEscape.h"

namespace orbitrelle {

namespace {
// The figures of many nodes go out in one write of about this size.
constexpr std::size_t kProgressBytes = 64 << 10;
}  // namespace

void WriteNodes(TLineSink& document, const TZytoPrimitiveTable& table, std::string_view prefix,
                std::string_view lineColour, std::string_view fillColour, std::string_view image,
                std::string_view dataReferenceBase, TConsole& console) {
    const THashedStringList& names = table.GetRowNames();
    WriteNodes(
        document, table.GetRowCount(), [&](int i) { return names[i]; }, prefix, lineColour,
        fillColour, image, dataReferenceBase, console);
}

void WriteNodes(TLineSink& document, int count, const std::function<std::string_view(int)>& label,
                std::string_view prefix, std::string_view lineColour, std::string_view fillColour,
                std::string_view image, std::string_view dataReferenceBase, TConsole& console) {
    std::string line;
    line.reserve(256);
    std::string progress;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = label(i);
        line.clear();
        line += "    <node name=\"";
        line += prefix;
        AppendDecimal(line, i);
        line += "\"><label>";
        AppendMarkupEscaped(line, name, kGraphXmlEscaping);
        line += "</label><style><line colour=\"";
        line += lineColour;
        line += "\" />";
        // Either value alone is enough for a fill element, so an image without a colour still gets
        // one.
        if (!fillColour.empty() || !image.empty()) {
            line += "<fill";
            if (!fillColour.empty()) {
                line += " colour=\"";
                line += fillColour;
                line += '"';
            }
            if (!image.empty()) {
                line += " xlink:href=\"";
                AppendMarkupEscaped(line, image, kGraphXmlEscaping);
                line += '"';
            }
            line += " />";
        }
        line += "</style>";
        if (!dataReferenceBase.empty()) {
            line += "<dataref><ref xlink:show=\"new\" xlink:href=\"";
            AppendMarkupEscaped(line, dataReferenceBase, kGraphXmlEscaping);
            AppendMarkupEscaped(line, name, kGraphXmlEscaping);
            line += "/\" /></dataref>";
        }
        line += "</node>";
        document.AddLine(line);
        // The figure counts the nodes before this one: two nodes give 0.00 and 50.00, and 100 is
        // not reached here.
        TConsole::AppendProgress(progress, static_cast<double>(i) / count * 100);
        if (progress.size() >= kProgressBytes) {
            console.Write(progress);
            progress.clear();
        }
    }
    // Figures still below the write size go out before the final one, which keeps the console in
    // order.
    console.Write(progress);
    console.FinalProgress();
    document.AddLine("");
    console.Write("\n");
}

}  // namespace orbitrelle
