/*
 * Writes graph nodes as one line of markup each and reports progress as it goes. The overload for
 * a table only wraps the table's row names in a label function and hands on to the overload that
 * takes a count, where the lines are built. There each node's line grows in one reused string and
 * goes to the document whole, leaving a progress figure in a buffer that is shown when full and
 * once more at the end.
 */
#include "graph/WriteNodes.h"

#include <string>
#include <vector>

#include "graph/AppendDecimal.h"
#include "graph/DocumentFormat.h"
#include "platform/MarkupEscape.h"

namespace orbitrelle {

namespace {
// The figures of many nodes go out in one write of about 64 kB (12 bytes a figure).
constexpr std::size_t kProgressFigures = (64 << 10) / 12;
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
                std::string_view image, std::string_view dataReferenceBase, TConsole& console,
                const std::function<std::string_view(int)>& reference) {
    std::string line;
    line.reserve(256);
    std::vector<double> progress;
    progress.reserve(kProgressFigures);
    for (int i = 0; i < count; ++i) {
        // When reference is given, name is last read before reference(i) is called, so label and
        // reference may hand out views into one shared buffer.
        const std::string_view name = label(i);
        line.clear();
        line += kNodeOpen;
        line += prefix;
        AppendDecimal(line, i);
        line += kNodeLabel;
        AppendMarkupEscaped(line, name, kGraphXmlEscaping);
        line += kNodeLineColour;
        line += lineColour;
        line += kNodeLineEnd;
        if (!fillColour.empty() || !image.empty()) {
            line += kNodeFill;
            if (!fillColour.empty()) {
                line += kNodeFillColour;
                line += fillColour;
                line += kQuote;
            }
            if (!image.empty()) {
                line += kNodeFillImage;
                AppendMarkupEscaped(line, image, kGraphXmlEscaping);
                line += kQuote;
            }
            line += kNodeFillEnd;
        }
        line += kNodeStyleEnd;
        if (reference) {
            line += "<dataref><ref xlink:show=\"new\" xlink:href=\"";
            AppendMarkupEscaped(line, reference(i), kGraphXmlEscaping);
            line += "\" /></dataref>";
        } else if (!dataReferenceBase.empty()) {
            line += kNodeReference;
            AppendMarkupEscaped(line, dataReferenceBase, kGraphXmlEscaping);
            AppendMarkupEscaped(line, name, kGraphXmlEscaping);
            // The reference names a folder.
            line += '/';
            line += kNodeReferenceEnd;
        }
        line += kNodeClose;
        document.AddLine(line);
        // The cast keeps the division from being one of integers, which would give 0 for every
        // node. Four nodes give 0, 25, 50 and 75; 100 is not reached here.
        progress.push_back(static_cast<double>(i) / count * 100);
        if (progress.size() >= kProgressFigures) {
            console.PhaseProgress(progress);
            progress.clear();
        }
    }
    // Shows what the last full write left over: of 6000 figures, 5461 go out in the loop and 539
    // here. With no nodes there is no figure to show, but the phase still ends and the empty line
    // is still added.
    if (!progress.empty()) console.PhaseProgress(progress);
    console.PhaseEnded();
    document.AddLine("");
    console.Write("\n");
}

}  // namespace orbitrelle
