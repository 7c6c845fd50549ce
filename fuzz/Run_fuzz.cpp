// The whole run in-process on three fuzzed files with fuzzed settings, in a temporary folder. It
// succeeds and leaves both outputs, or ends with one of the system's own errors and leaves
// neither; never a crash, a hang, a sanitizer report, a fault reported as an internal error, or
// a temporary file left behind. The outputs of a successful run are UTF-8 XML text that a real
// parser reads, and the viewer reads the document back with every node and edge and makes of
// it an SVG that a parser reads and a page of UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "driver/Run.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/PlainReaders.h"
#include "platform/Console.h"
#include "view/drawing/PictureGraph.h"
#include "view/drawing/SvgWriter.h"
#include "view/grouping/Communities.h"
#include "view/layout/GraphLayout.h"
#include "view/page/HtmlPageWriter.h"
#include "view/reading/GraphXmlReader.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t LinesStartingWith(std::string_view text, std::string_view start) {
    std::size_t count = 0;
    for (std::size_t at = text.find(start); at != std::string_view::npos;
         at = text.find(start, at + 1))
        if (at == 0 || text[at - 1] == '\n') ++count;
    return count;
}

bool Parses(pugi::xml_document& parsed, std::string_view text) {
    return parsed.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
}

void CheckOutputs(const std::string& document, std::string page) {
    if (!orbitrelle::plain::IsXmlText(document) || !orbitrelle::plain::IsXmlText(page))
        __builtin_trap();
    pugi::xml_document parsedDocument;
    if (!Parses(parsedDocument, document)) __builtin_trap();
    // The page is HTML, where <param> has no end tag; with that one element closed it is XML.
    const std::size_t param = page.find("\">\r\n    </applet>");
    if (param == std::string::npos) __builtin_trap();
    page.insert(param + 1, " /");
    pugi::xml_document parsedPage;
    if (!Parses(parsedPage, page)) __builtin_trap();
    if (std::string_view(parsedPage.child("html").child("header").child("title").text().get()) !=
        parsedDocument.child("GraphXML").child("graph").attribute("id").value())
        __builtin_trap();

    // One element a line, so the lines count them.
    orbitrelle::ViewGraph graph = orbitrelle::ReadGraphXml(document);
    if (graph.Nodes.size() != LinesStartingWith(document, "    <node ") ||
        graph.Edges.size() + graph.LeftOutEdges != LinesStartingWith(document, "    <edge "))
        __builtin_trap();

    // The viewer's picture and page of the document: the SVG is UTF-8 XML that a parser reads,
    // the page UTF-8 text that holds the graph.
    orbitrelle::FindCommunities(graph);
    const orbitrelle::GraphPlacement placement = orbitrelle::LayOutGraph(graph);
    std::string svg;
    orbitrelle::AppendSvg(svg, orbitrelle::PictureOf(graph, true), placement);
    pugi::xml_document parsedSvg;
    if (!orbitrelle::plain::IsXmlText(svg) || !Parses(parsedSvg, svg) || !parsedSvg.child("svg"))
        __builtin_trap();
    std::string viewerPage;
    orbitrelle::AppendHtmlPage(viewerPage, graph, placement);
    if (!orbitrelle::plain::IsXmlText(viewerPage) || !viewerPage.starts_with("<!DOCTYPE html>"))
        __builtin_trap();
}

std::string_view LastLine(std::string_view text) {
    if (text.size() < 2) return text;
    const std::size_t previous = text.rfind('\n', text.size() - 2);
    return previous == std::string_view::npos ? text : text.substr(previous + 1);
}

}  // namespace

// Input: one byte of settings, then the three files separated by the byte 0xFF. The settings
// pick the threshold, the limit, "show", and a source data file name full of what markup and
// encodings make hard.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orbitrelle::fuzzing::TFuzzFolder folder;
    if (size < 1) return 0;
    const std::uint8_t settings = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    for (int k = 0; k < 2; ++k) {
        const std::size_t cut = rest.find('\xff');
        parts.push_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    parts.push_back(rest);
    // Tables larger than this only measure the machine's memory.
    for (std::string_view part : parts)
        if (orbitrelle::plain::MostCells(part) > (std::size_t{1} << 20)) return 0;

    const fs::path& dir = folder.Path();
    const std::string stem = settings & 128 ? "R&B \x01\xE9's <\"data\">" : "data";
    const std::vector<std::string> inputs = {(dir / (stem + ".csv")).string(),
                                             (dir / "users.csv").string(),
                                             (dir / "items.csv").string()};
    for (std::size_t k = 0; k < 3; ++k) WriteFile(inputs[k], parts[k]);
    static const char* thresholds[] = {"0.5", "0", "-1", "-2", "0.99", "1e-7", "abc", ""};
    static const char* limits[] = {"0", "1", "2", "3", "-1", "2147483647", "x", "0x2"};
    std::vector<std::string> arguments = inputs;
    arguments.push_back(thresholds[settings & 7]);
    arguments.push_back(limits[(settings >> 3) & 7]);
    arguments.push_back(settings & 64 ? "show" : "hide");

    std::string captured;
    orbitrelle::TConsole console(&captured);
    const int status = orbitrelle::Run(arguments, console);

    const fs::path graphPath = dir / (stem + ".xml");
    const fs::path pagePath = dir / (stem + ".html");
    const bool graph = fs::exists(graphPath);
    const bool page = fs::exists(pagePath);
    const std::string_view last = LastLine(captured);
    if (status == 0) {
        if (!graph || !page || last.find("=====") != 0) __builtin_trap();
        CheckOutputs(ReadFile(graphPath), ReadFile(pagePath));
    } else if (status == 2) {
        if (graph || page || !last.starts_with("Error: ") ||
            last.starts_with("Error: internal error: "))
            __builtin_trap();
    } else {
        __builtin_trap();
    }
    std::error_code ignored;
    fs::remove(graphPath, ignored);
    fs::remove(pagePath, ignored);
    fs::remove(inputs[0], ignored);
    // Only the two similarity inputs remain: a failed or finished save leaves no temporary file.
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 2) __builtin_trap();
    return 0;
}
