#pragma once

// Plain, slow readers of the text formats, written byte by byte from their rules and nothing
// else, for the fuzz targets to hold the fast readers against.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrelle::plain {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lines end at CR LF, a lone LF or a lone CR; a break at the very end starts no further line;
// a NUL byte ends the text.
inline std::vector<std::string> Lines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' && text[k] != '\n') {
            line += text[k];
            continue;
        }
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// True when text is UTF-8 in shortest form whose every character XML 1.0 allows: tab, line
// feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF.
inline bool IsXmlText(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC0 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF8 ? 4
                                                                 : 0;
        if (length == 0 || k + length > text.size()) return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t j = 1; j < length; ++j) {
            const auto follow = static_cast<unsigned char>(text[k + j]);
            if ((follow & 0xC0) != 0x80) return false;
            code = code << 6 | (follow & 0x3Fu);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length]) return false;
        if (!(code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
              (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF)))
            return false;
        k += length;
    }
    return true;
}

// The most cells a table of the text can have: its lines times the fields of its widest line.
inline std::size_t MostCells(std::string_view text) {
    std::size_t lines = 1;
    std::size_t widest = 1;
    std::size_t fields = 1;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            ++lines;
            fields = 1;
        } else if (c == ',' && ++fields > widest) {
            widest = fields;
        }
    }
    return lines * widest;
}

// The table's field syntax: either quote character flips one inside-quotes state and is
// dropped; outside quotes a comma ends the field and white space (9 to 13, 32) is dropped.
inline std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> fields(1);
    bool inQuotes = false;
    for (char c : line) {
        if (c == '"' || c == '\'') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == ',') {
            fields.emplace_back();
        } else if (inQuotes || !((c >= 9 && c <= 13) || c == ' ')) {
            fields.back() += c;
        }
    }
    return fields;
}

// The toolkit's split: two quote characters in a row give one double quote, a lone one flips
// the quoted state; fields lose their leading and trailing bytes 0 to 32.
inline std::vector<std::string> SplitCSVLine(std::string_view line) {
    auto trimmed = [](std::string field) {
        auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
        while (!field.empty() && blank(field.back())) field.pop_back();
        std::size_t start = 0;
        while (start < field.size() && blank(field[start])) ++start;
        return field.substr(start);
    };
    auto quote = [](char c) { return c == '"' || c == '\''; };
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (quote(line[k]) && k + 1 < line.size() && quote(line[k + 1])) {
            field += '"';
            ++k;
        } else if (quote(line[k])) {
            quoted = !quoted;
        } else if (!quoted && line[k] == ',') {
            fields.push_back(trimmed(field));
            field.clear();
        } else {
            field += line[k];
        }
    }
    fields.push_back(trimmed(field));
    return fields;
}

// The number syntax checked by its rule; the value from the C library's correctly rounded
// strtod (the fuzz targets run in the C locale) on the same number written out in full.
inline bool ReadFloat(std::string_view text, char separator, double& value) {
    std::size_t p = 0;
    std::size_t end = text.size();
    while (p < end && text[p] == ' ') ++p;
    while (end > p && text[end - 1] == ' ') --end;
    std::string full;
    if (p < end && (text[p] == '+' || text[p] == '-')) {
        if (text[p] == '-') full += '-';
        ++p;
    }
    std::string digits;
    std::string fraction;
    bool point = false;
    while (p < end && IsDigit(text[p])) digits += text[p++];
    if (p < end && text[p] == separator) {
        point = true;
        ++p;
        while (p < end && IsDigit(text[p])) fraction += text[p++];
    }
    if (digits.empty() && !point) return false;
    std::string exponent;
    if (p < end && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < end && (text[p] == '+' || text[p] == '-')) exponent += text[p++];
        while (p < end && IsDigit(text[p])) exponent += text[p++];
    }
    if (p != end) return false;
    if (exponent.empty() || !IsDigit(exponent.back())) exponent = "0";
    full += (digits.empty() ? "0" : digits) + "." + (fraction.empty() ? "0" : fraction) + "e" +
            exponent;
    const double read = std::strtod(full.c_str(), nullptr);
    if (!std::isfinite(read)) return false;  // beyond the range of a double
    value = read;
    return true;
}

// Leading spaces, an optional sign, then decimal digits or hexadecimal digits after "$", "0x"
// or "0X"; nothing after them; the value within 32 bits.
inline bool ReadInt(std::string_view text, int& value) {
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    int base = 10;
    if (text.substr(p, 1) == "$") {
        base = 16;
        p += 1;
    } else if (text.substr(p, 2) == "0x" || text.substr(p, 2) == "0X") {
        base = 16;
        p += 2;
    }
    if (p == text.size()) return false;
    std::int64_t magnitude = 0;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        int digit = -1;
        if (IsDigit(c)) digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        magnitude = magnitude * base + digit;
        if (magnitude > (std::int64_t{1} << 31)) return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace orbitrelle::plain
