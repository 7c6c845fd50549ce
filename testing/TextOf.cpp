/*
 * Copies a list's lines, cuts out a text's last line and edits fixture text.
 */
#include "testing/TextOf.h"

#include <stdexcept>

namespace orbitrelle::testing_support {

std::vector<std::string> LinesOf(const TStringList& list) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list[i]);
    return lines;
}

std::string_view LastLine(std::string_view text) {
    // For shorter texts, size() - 2 below would wrap around.
    if (text.size() < 2) return text;
    // Starting at size() - 2 skips a final line break: "a\nb\n" is searched from 2, matches at 1
    // and gives "b\n".
    const std::size_t previous = text.rfind('\n', text.size() - 2);
    return previous == std::string_view::npos ? text : text.substr(previous + 1);
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("input lacks " + std::string(from));
    return text.replace(at, from.size(), to);
}

}  // namespace orbitrelle::testing_support
