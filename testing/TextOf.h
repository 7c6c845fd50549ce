#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"

namespace orbitrelle::testing_support {

// The list's lines, for comparing with gmock's matchers.
std::vector<std::string> LinesOf(const TStringList& list);

// The last line of text and its line break, or all of a text of fewer than two bytes: what a
// program said last.
std::string_view LastLine(std::string_view text);

// The text with the first from replaced by to. Raises std::runtime_error when the text lacks
// from, so that a fixture that changed does not pass unchanged.
std::string Replace(std::string text, std::string_view from, std::string_view to);

// The exception of type E that action raises, or none when it raises nothing.
template <typename E, typename F>
std::optional<E> Catch(F&& action) {
    try {
        action();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace orbitrelle::testing_support
