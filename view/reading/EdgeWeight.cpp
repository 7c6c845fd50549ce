/*
 * Parses a label in a fixed local copy, because the decimal comma must be overwritten before the
 * locale-independent from_chars reads it.
 */
#include "view/reading/EdgeWeight.h"

#include <charconv>
#include <cmath>

namespace orbitrelle {

std::optional<double> EdgeWeightOf(std::string_view label) {
    if (label.empty() || label.size() > 31) return std::nullopt;
    char buffer[32];
    label.copy(buffer, label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (buffer[i] == ',') buffer[i] = '.';
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + label.size(), value);
    // "1,234.5" becomes "1.234.5" and stops at the second point, so it gives none; from_chars
    // accepts "inf" and "nan", hence the finite check.
    if (error != std::errc() || end != buffer + label.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orbitrelle
