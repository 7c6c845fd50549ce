#include "graph/WriteNodes.h"

#include <string>

#include "graph/AppendDecimal.h"
#include "platform/MarkupEscape.h"

namespace orbitrelle {

void WriteNodes(TStringList& document, const TZytoPrimitiveTable& table, std::string_view prefix,
                std::string_view lineColour, std::string_view fillColour, std::string_view image,
                std::string_view dataReferenceBase, TConsole& console) {
    const THashedStringList& names = table.GetRowNames();
    WriteNodes(
        document, table.GetRowCount(), [&](int i) { return names[i]; }, prefix, lineColour,
        fillColour, image, dataReferenceBase, console);
}

void WriteNodes(TStringList& document, int count, const std::function<std::string_view(int)>& label,
                std::string_view prefix, std::string_view lineColour, std::string_view fillColour,
                std::string_view image, std::string_view dataReferenceBase, TConsole& console) {
    std::string line;
    line.reserve(256);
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
        document.Add(line);
        console.Progress(static_cast<double>(i) / count * 100);
    }
    console.FinalProgress();
    document.Add("");
    console.Write("\n");
}

}  // namespace orbitrelle
