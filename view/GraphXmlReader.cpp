#include "view/GraphXmlReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "view/EViewError.h"

namespace orbitrelle {

namespace {

bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int follow = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            follow = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= follow) return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        static constexpr std::array<std::uint32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += follow + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The main program writes names with the bytes it read, which on older systems were Windows-1252.
std::string Windows1252ToUtf8(std::string_view text) {
    static constexpr std::array<std::uint16_t, 32> kHigh = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

int LineAt(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = text.begin() + std::min<std::ptrdiff_t>(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

double LineWidthOf(const pugi::xml_node& line) {
    const char* text = line.attribute("linewidth").value();
    const char* end = text + std::char_traits<char>::length(text);
    double width = 1;
    const auto [stop, error] = std::from_chars(text, end, width);
    return error == std::errc() && stop == end && width >= 0 ? width : 1;
}

}  // namespace

ViewGraph ReadGraphXml(std::string_view input) {
    std::string converted;
    std::string_view text = input;
    if (!IsUtf8(input)) {
        converted = Windows1252ToUtf8(input);
        text = converted;
    }

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw EViewError(std::string("malformed XML: ") + parsed.description(),
                         LineAt(text, parsed.offset));
    }
    const pugi::xml_node graphNode = document.child("GraphXML").child("graph");
    if (!graphNode) throw EViewError("the document holds no <GraphXML><graph> element");

    ViewGraph graph;
    graph.Id = graphNode.attribute("id").value();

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

    for (const pugi::xml_node edge : graphNode.children("edge")) {
        const auto endOf = [&](const char* attribute) {
            const pugi::xml_attribute end = edge.attribute(attribute);
            const auto found = indexOfName.find(end.value());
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
             .Kind = EdgeKindOf(width, graph.Nodes[source].Kind, graph.Nodes[target].Kind)});
    }
    return graph;
}

}  // namespace orbitrelle
