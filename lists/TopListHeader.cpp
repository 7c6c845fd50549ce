/*
 * Writes a top list's header line and reads the making back from its third field; both directions
 * use the same two constants, so the written and the read form change together.
 */
#include "lists/TopListHeader.h"

#include <charconv>

namespace orbitrelle {

namespace {

constexpr std::string_view kSimilarity = "similarity:";
constexpr std::string_view kDigits = ":digits=";
constexpr int kMostDigits = 17;

}  // namespace

std::string TopListHeader(std::string_view kind, const TTopListMaking& making) {
    std::string header =
        std::string(kind) + ",neighbour," + std::string(kSimilarity) + making.Measure;
    // With 0 digits the suffix is left out, and the reader's default of 0 restores it.
    if (making.Digits > 0) header += std::string(kDigits) + std::to_string(making.Digits);
    return header;
}

std::optional<TTopListMaking> TopListMakingOf(std::string_view field) {
    if (!field.starts_with(kSimilarity)) return std::nullopt;
    field.remove_prefix(kSimilarity.size());
    TTopListMaking making;
    const std::size_t end = field.find(':');
    // Without a colon, end is npos and substr takes all that is left.
    making.Measure = std::string(field.substr(0, end));
    if (making.Measure.empty()) return std::nullopt;
    for (const char c : making.Measure)
        if (c < 'a' || c > 'z') return std::nullopt;
    if (end == std::string_view::npos) return making;
    // The colon stays, because kDigits begins with it.
    field.remove_prefix(end);
    if (!field.starts_with(kDigits)) return std::nullopt;
    field.remove_prefix(kDigits.size());
    // Plain decimal digits only, as the writer puts them.
    if (field.empty() || field.size() > 2 || field[0] == '0') return std::nullopt;
    const auto [at, error] =
        std::from_chars(field.data(), field.data() + field.size(), making.Digits);
    // For "1x" from_chars succeeds but stops early, hence the end check; 18 to 99 fail the bound.
    if (error != std::errc() || at != field.data() + field.size() || making.Digits > kMostDigits)
        return std::nullopt;
    return making;
}

}  // namespace orbitrelle
