/*
 * Writes numbers and names as fields of comma-separated text. AppendNumber fills a raw buffer of
 * at least kMaxNumberText bytes and returns the new end, without a terminating zero; the other two
 * append to a string and differ in what makes them quote and in whether quotes inside are doubled.
 */
#include "sims/FieldText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace orbitrelle {

char* AppendNumber(char* out, double value, int digits, char separator) {
    if (!std::isfinite(value)) return out;
    // Room for an opening quote, should the text need one.
    char* const start = out + 1;
    // Leaves a byte for the closing quote; a text as long as -1.7976931348623157e+308 takes 24
    // characters and fits.
    char* const limit = out + kMaxNumberText - 1;
    const std::to_chars_result result =
        digits == 0 ? std::to_chars(start, limit, value)
                    : std::to_chars(start, limit, value, std::chars_format::general, digits);
    char* end = result.ptr;
    bool comma = false;
    if (separator != '.') {
        for (char* c = start; c != end; ++c) {
            if (*c == '.') {
                *c = separator;
                comma = separator == ',';
                break;
            }
        }
    }
    if (comma) {
        *out = '"';
        *end++ = '"';
        return end;
    }
    // Without quotes the text moves one byte left over the spare place, and so does its end. The
    // two ranges overlap, which memcpy does not allow.
    std::memmove(out, start, static_cast<std::size_t>(end - start));
    return end - 1;
}

void AppendName(std::string& out, std::string_view name) {
    bool quoted = false;
    for (const char c : name) {
        if (c == ',' || c == ' ' || (c >= 9 && c <= 13)) {
            quoted = true;
            break;
        }
    }
    if (quoted) out += '"';
    out += name;
    if (quoted) out += '"';
}

void AppendListField(std::string& out, std::string_view id) {
    bool quoted = false;
    for (const char c : id) {
        if (c == ',' || c == ' ' || c == '"' || c == '\'' || (c >= 9 && c <= 13)) {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        out += id;
        return;
    }
    out += '"';
    for (const char c : id) {
        // The id a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace orbitrelle
