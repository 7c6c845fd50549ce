// The viewer's two readers on one fuzzed document: reading the file (the main program's own form
// on every processor, anything else streamed) gives what the streaming reader gives of the same
// bytes in memory, the same graph or the same error with the same line; and where the own-form
// reader takes the document, in pieces of any size, its graph is that graph.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "fuzz/FuzzFolder.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "view/reading/GraphLineReader.h"
#include "view/reading/GraphXmlReader.h"

namespace {

struct TReading {
    std::optional<orbitrelle::ViewGraph> Graph;
    std::string Error;
    int Line = 0;
};

template <typename Read>
TReading Reading(Read read) {
    try {
        return {.Graph = read(), .Error = {}, .Line = 0};
    } catch (const orbitrelle::Exception& error) {
        return {.Graph = std::nullopt, .Error = error.what(), .Line = error.Context().Line};
    }
}

bool Same(const orbitrelle::ViewGraph& a, const orbitrelle::ViewGraph& b) {
    if (a.Id != b.Id || a.Nodes.size() != b.Nodes.size() || a.Edges.size() != b.Edges.size() ||
        a.LeftOutEdges != b.LeftOutEdges) {
        return false;
    }
    for (std::size_t i = 0; i < a.Nodes.size(); ++i) {
        const orbitrelle::ViewNode& x = a.Nodes[i];
        const orbitrelle::ViewNode& y = b.Nodes[i];
        if (std::tie(x.Name, x.Label, x.LineColour, x.FillColour, x.Image, x.Kind) !=
            std::tie(y.Name, y.Label, y.LineColour, y.FillColour, y.Image, y.Kind)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.Edges.size(); ++i) {
        const orbitrelle::ViewEdge& x = a.Edges[i];
        const orbitrelle::ViewEdge& y = b.Edges[i];
        if (x.Source != y.Source || x.Target != y.Target || x.Kind != y.Kind ||
            a.LabelOf(x) != b.LabelOf(y) || a.LookOf(x) != b.LookOf(y) ||
            a.WeightOf(x) != b.WeightOf(y)) {
            return false;
        }
    }
    return true;
}

// In a folder of this fuzzer's own, so that fuzzers side by side never read each other's.
const std::string& DocumentPath() {
    static const orbitrelle::fuzzing::TFuzzFolder folder;
    static const std::string path = (folder.Path() / "doc.xml").string();
    return path;
}

}  // namespace

// Input: one byte that sets the size of the pieces, then the document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t pieceBytes = std::size_t{1} + data[0] * 7;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string& path = DocumentPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));

    const TReading streamed = Reading([&] { return orbitrelle::ReadGraphXml(text); });
    const TReading file = Reading([&] { return orbitrelle::ReadGraphXmlFile(path); });
    if (streamed.Error != file.Error || streamed.Line != file.Line ||
        streamed.Graph.has_value() != file.Graph.has_value() ||
        (file.Graph && !Same(*file.Graph, *streamed.Graph))) {
        __builtin_trap();
    }
    const std::optional<orbitrelle::ViewGraph> lines =
        orbitrelle::ReadGraphLines(orbitrelle::TRandomAccessFile(path), pieceBytes);
    if (lines && (!streamed.Graph || !Same(*lines, *streamed.Graph))) __builtin_trap();
    return 0;
}
