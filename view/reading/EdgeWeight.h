#pragma once

#include <optional>
#include <string_view>

namespace orbitrelle {

// The number an edge label holds, such as a similarity, with a decimal point or comma (the
// separator of the locale that wrote it); none when the label is empty, not wholly a number, or
// not finite.
std::optional<double> EdgeWeightOf(std::string_view label);

}  // namespace orbitrelle
