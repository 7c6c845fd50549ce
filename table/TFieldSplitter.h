#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbitrelle {

namespace field_splitter_detail {

enum TCharClass : std::uint8_t { kPlain, kComma, kQuoteOrSpace };

constexpr std::array<TCharClass, 256> MakeClasses() {
    std::array<TCharClass, 256> classes{};
    classes[static_cast<unsigned char>(',')] = kComma;
    classes[static_cast<unsigned char>('"')] = kQuoteOrSpace;
    classes[static_cast<unsigned char>('\'')] = kQuoteOrSpace;
    classes[static_cast<unsigned char>(' ')] = kQuoteOrSpace;
    for (int c = 9; c <= 13; ++c) classes[static_cast<std::size_t>(c)] = kQuoteOrSpace;
    return classes;
}

inline constexpr std::array<TCharClass, 256> kClasses = MakeClasses();

constexpr TCharClass ClassOf(char c) noexcept { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace field_splitter_detail

// The field syntax of the text matrix format in one pass over a line: commas separate fields
// except inside quotes; the double quote and the apostrophe switch one inside-quotes state and
// are dropped; outside quotes white space (codes 9 to 13 and 32) is dropped. A field holding no
// quote and no white space is handed out as a view into the line; only the others are built,
// in a buffer reused from field to field.
class TFieldSplitter {
  public:
    // Calls onField(std::string_view) for every field of line in order, at least once. The view
    // is valid during the call only.
    template <typename OnField>
    void Split(std::string_view line, OnField&& onField);

  private:
    std::string FField;
};

template <typename OnField>
void TFieldSplitter::Split(std::string_view line, OnField&& onField) {
    using namespace field_splitter_detail;
    const std::size_t length = line.size();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = pos;
        while (pos < length && ClassOf(line[pos]) == kPlain) ++pos;
        if (pos == length || line[pos] == ',') {
            onField(line.substr(start, pos - start));
        } else {
            // A quote or white space: build the field from here on, character by character.
            // A field ends outside quotes, so every field starts outside them.
            FField.assign(line.data() + start, pos - start);
            bool inQuotes = false;
            for (; pos < length; ++pos) {
                const char c = line[pos];
                const TCharClass kind = ClassOf(c);
                if (kind == kPlain) {
                    FField.push_back(c);
                } else if (c == '"' || c == '\'') {
                    inQuotes = !inQuotes;
                } else if (inQuotes) {
                    FField.push_back(c);
                } else if (kind == kComma) {
                    break;
                }
            }
            onField(std::string_view(FField));
        }
        if (pos == length) return;
        ++pos;  // the comma
    }
}

}  // namespace orbitrelle
