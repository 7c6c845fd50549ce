// The rating-list and label-file readers on any text: they raise only the system's errors, at
// a line the text has; a byte order mark before the text changes nothing, neither what is read
// nor the error and its line; the ratings by user and by item are the same ratings; and each
// reader's input check, given the text in pieces, cuts only a text that errs, where the reader
// raises of the bytes kept the error that it raises of the whole (a NUL byte apart, which the
// readers report before any line however late it stands).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lists/TLabels.h"
#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"

namespace {

// What a reading gives, as text that two readings can be compared by.
template <typename Read>
std::string Outcome(Read read, std::size_t lines) {
    try {
        return read();
    } catch (const orbitrelle::Exception& error) {
        const int line = error.Context().Line;
        if (line < 0 || static_cast<std::size_t>(line) > lines) __builtin_trap();
        return "error " + std::to_string(line) + ": " + error.what();
    }
}

std::string Ratings(std::string_view text) {
    const orbitrelle::TRatingList list(text, "r.csv");
    std::string out;
    for (int u = 0; u < list.Users().Count(); ++u) {
        const auto items = list.ByUser().IndicesOf(u);
        const auto values = list.ByUser().ValuesOf(u);
        for (std::size_t k = 0; k < items.size(); ++k)
            out += std::string(list.Users()[u]) + '\0' + std::string(list.Items()[items[k]]) +
                   '\0' + std::to_string(values[k]) + '\n';
    }
    std::size_t byItem = 0;
    for (int i = 0; i < list.ByItem().Rows(); ++i) byItem += list.ByItem().IndicesOf(i).size();
    if (byItem != list.RatingCount() || list.RatingCount() == 0) __builtin_trap();
    return out;
}

// Where the check cuts the text, given in pieces of the size (npos: nowhere).
std::size_t Kept(orbitrelle::TInputCheck& check, std::string_view text, std::size_t size) {
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::size_t keep = check.RuledOut(text.substr(at, size));
        if (keep != std::string_view::npos) return at + keep;
    }
    return std::string_view::npos;
}

std::string Labels(std::string_view text) {
    const orbitrelle::TLabels labels(text, "movies.csv");
    return std::to_string(labels.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // One mark is skipped; a second is text.
    if (text.starts_with(orbitrelle::kUtf8ByteOrderMark)) return 0;
    const std::string marked = std::string(orbitrelle::kUtf8ByteOrderMark) + text;
    // Every line break may end a line: a bound on the lines, and so on the errors' line.
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n' || c == '\r' ? 1 : 0;
    if (Outcome([&] { return Ratings(text); }, lines) !=
        Outcome([&] { return Ratings(marked); }, lines))
        __builtin_trap();
    if (Outcome([&] { return Labels(text); }, lines) !=
        Outcome([&] { return Labels(marked); }, lines))
        __builtin_trap();
    if (text.find('\0') != std::string::npos) return 0;
    const std::size_t piece = text.empty() ? 1 : 1 + static_cast<unsigned char>(text[0]) % 16;
    const auto cutAlike = [&](orbitrelle::TInputCheck& check, const auto& read) {
        const std::size_t kept = Kept(check, text, piece);
        if (kept == std::string_view::npos) return;
        const std::string whole = Outcome([&] { return read(text); }, lines);
        if (!whole.starts_with("error ") ||
            whole != Outcome([&] { return read(std::string_view(text).substr(0, kept)); }, lines))
            __builtin_trap();
    };
    cutAlike(*orbitrelle::TRatingList::InputCheck(), Ratings);
    cutAlike(*orbitrelle::TLabels::InputCheck(), Labels);
    return 0;
}
