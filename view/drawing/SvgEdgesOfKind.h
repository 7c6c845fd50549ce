#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrelle {

// For tests: the edges an SVG of AppendSvg draws of a kind ("among-users", ...), as its paths in
// the groups of that kind count them (data-edges).
inline std::size_t SvgEdgesOfKind(std::string_view svg, std::string_view kind) {
    const std::string group = "<g class=\"" + std::string(kind) + "\" stroke-opacity=";
    constexpr std::string_view kCount = "data-edges=\"";
    std::size_t count = 0;
    for (std::size_t at = svg.find(group); at != std::string_view::npos; at = svg.find(group, at)) {
        const std::size_t end = svg.find("</g>", at);
        for (at = svg.find(kCount, at); at < end; at = svg.find(kCount, at + 1)) {
            count += std::stoul(std::string(svg.substr(at + kCount.size(), 20)));
        }
        at = end;
    }
    return count;
}

}  // namespace orbitrelle
