/*
 * Turns GraphXML text into a ViewGraph by parsing it with pugixml, then walking the nodes first
 * and the edges second. The node pass gives each name an index into the graph's node list, and the
 * edge pass resolves its ends through those indices. Any failure leaves as an EViewError, so a
 * caller never receives a partly read graph.
 */
#include "view/GraphXmlReader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "platform/TextEncoding.h"
#include "view/EViewError.h"

namespace orbitrelle {

namespace {

int LineAt(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = text.begin() + std::min(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// The whole attribute must be a number of at least 0, else the width is 1: "2.5" gives 2.5 and "0"
// gives 0, but "2px", "-3" and a missing attribute give 1.
double LineWidthOf(const pugi::xml_node& line) {
    const char* text = line.attribute("linewidth").value();
    const char* end = text + std::char_traits<char>::length(text);
    double width = 1;
    const auto [stop, error] = std::from_chars(text, end, width);
    return error == std::errc() && stop == end && width >= 0 ? width : 1;
}

}  // namespace

ViewGraph ReadGraphXml(std::string_view input) {
    // The main program once wrote names with the bytes it read, which on older systems were
    // Windows-1252.
    std::string converted;
    // From here on text is what gets parsed, so the parser's offsets count in it and not in input;
    // converted must outlive it.
    std::string_view text = input;
    if (!IsUtf8(input)) {
        AppendWindows1252AsUtf8(converted, input);
        text = converted;
    }

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw EViewError(std::string("malformed XML: ") + parsed.description(),
                         LineAt(text, parsed.offset));
    }
    // A child of an empty pugixml handle is again empty, so the one check below covers both a
    // missing root and a missing graph.
    const pugi::xml_node graphNode = document.child("GraphXML").child("graph");
    if (!graphNode) throw EViewError("the document holds no <GraphXML><graph> element");

    ViewGraph graph;
    graph.Id = graphNode.attribute("id").value();

    // The keys view names stored in document, which must therefore outlive the map and stay
    // unchanged.
    std::unordered_map<std::string_view, int> indexOfName;
    for (const pugi::xml_node node : graphNode.children("node")) {
        const pugi::xml_attribute name = node.attribute("name");
        if (!name) {
            throw EViewError("a node element without a name", LineAt(text, node.offset_debug()));
        }
        const int index = static_cast<int>(graph.Nodes.size());
        if (!indexOfName.emplace(name.value(), index).second) {
            throw EViewError(std::string("a second node named \"") + name.value() + "\"",
                             LineAt(text, node.offset_debug()));
        }
        const pugi::xml_node style = node.child("style");
        graph.Nodes.push_back({.Name = name.value(),
                               .Label = node.child("label").text().get(),
                               .LineColour = style.child("line").attribute("colour").value(),
                               .FillColour = style.child("fill").attribute("colour").value(),
                               .Image = style.child("fill").attribute("xlink:href").value(),
                               .Kind = NodeKindOfName(name.value())});
    }

    // All nodes are known by now, so an edge may stand before its nodes in the document.
    for (const pugi::xml_node edge : graphNode.children("edge")) {
        const auto endOf = [&](const char* attribute) {
            const pugi::xml_attribute end = edge.attribute(attribute);
            const auto found = indexOfName.find(end.value());
            // A missing attribute reads as "", which could match a node with an empty name, hence
            // the separate test.
            if (!end || found == indexOfName.end()) {
                throw EViewError(std::string("the edge's ") + attribute + " \"" + end.value() +
                                     "\" names no node",
                                 LineAt(text, edge.offset_debug()));
            }
            return found->second;
        };
        const int source = endOf("source");
        const int target = endOf("target");
        const pugi::xml_node line = edge.child("style").child("line");
        const double width = LineWidthOf(line);
        graph.Edges.push_back(
            {.Source = source,
             .Target = target,
             .Label = edge.child("label").text().get(),
             .LineStyle = line.attribute("linestyle").value(),
             .Colour = line.attribute("colour").value(),
             .LineWidth = width,
             .Kind = EdgeKindOf(width, graph.Nodes[static_cast<std::size_t>(source)].Kind,
                                graph.Nodes[static_cast<std::size_t>(target)].Kind)});
    }
    return graph;
}

}  // namespace orbitrelle
