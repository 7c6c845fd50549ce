#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrelle {

// For tests: the edges an SVG of AppendSvg draws of a kind ("among-users", ...), the paths in
// its groups of that kind.
inline std::size_t SvgEdgesOfKind(std::string_view svg, std::string_view kind) {
    const std::string group = "<g class=\"" + std::string(kind) + "\" stroke-opacity=";
    std::size_t count = 0;
    for (std::size_t at = svg.find(group); at != std::string_view::npos; at = svg.find(group, at)) {
        const std::size_t end = svg.find("</g>", at);
        for (at = svg.find("<path ", at); at < end; at = svg.find("<path ", at + 1)) ++count;
        at = end;
    }
    return count;
}

}  // namespace orbitrelle
