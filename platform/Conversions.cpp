#include "platform/Conversions.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Locale.h"

namespace orbitrelle {

namespace {
constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int HexDigit(char c) noexcept {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

namespace {
// What the fast parser leaves over: an exponent letter without digits, or a mantissa of the
// separator alone. number .. stop is what it read (nothing when it failed).
bool ReadRest(const char* number, const char* stop, const char* end, char separator, bool parsed,
              double result, double& value) noexcept {
    const char* p = stop;
    bool zero = false;
    if (!parsed) {  // no digit at all: only the separator, after an optional minus
        p = number;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        if (p == end || *p != separator) return false;
        ++p;
        zero = true;
        result = negative ? -0.0 : 0.0;
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            while (p < end && IsDigit(*p)) ++p;
        }
    } else {
        for (const char* q = number; q < stop; ++q)
            if (*q == 'e' || *q == 'E') return false;  // already had an exponent
        if (p == end || (*p != 'e' && *p != 'E')) return false;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
    }
    if (p != end || (!zero && std::isinf(result))) return false;
    value = result;
    return true;
}
}  // namespace

bool TryStrToFloat(std::string_view text, char separator, double& value) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ') ++p;
    while (end > p && end[-1] == ' ') --end;
    if (p == end) return false;

    // The fast parser takes no "+", and would take "inf" and "nan": refuse those first, then
    // let it read, and look at what it leaves over only when it stops early.
    const char* number = p;
    if (*p == '+') {
        number = ++p;
    } else if (*p == '-') {
        ++p;
    }
    if (p == end || (!IsDigit(*p) && *p != separator)) return false;
    double result = 0;
    const auto parsed = fast_float::from_chars_advanced(
        number, end, result,
        fast_float::parse_options(fast_float::chars_format::general, separator));
    if (parsed.ec == std::errc() && parsed.ptr == end) {
        if (std::isinf(result)) return false;
        value = result;
        return true;
    }
    const bool ok = parsed.ec == std::errc();
    return ReadRest(number, ok ? parsed.ptr : number, end, separator, ok, result, value);
}

double StrToFloat(std::string_view text) {
    double value = 0;
    if (!TryStrToFloat(text, DecimalSeparator(), value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

bool TryStrToInt(std::string_view text, int& value) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int base = 10;
    if (p < end && *p == '$') {
        base = 16;
        ++p;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == end) return false;
    // The magnitude may reach 2^31 for the most negative value; stop once it passes that.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; p < end; ++p) {
        const int digit = base == 16 ? HexDigit(*p) : (IsDigit(*p) ? *p - '0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) return false;
    }
    if (!negative && magnitude == kLimit) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

int StrToInt(std::string_view text) {
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

bool TryDecimalToInt(std::string_view text, int& value) noexcept {
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = read;
    return true;
}

std::string ByteSizeText(std::uint64_t bytes) {
    const bool giga = bytes >= 1000000000;
    char text[32];
    std::snprintf(text, sizeof text, giga ? "%.1f GB" : "%.1f MB",
                  static_cast<double>(bytes) / (giga ? 1e9 : 1e6));
    return text;
}

void AppendFixed2(std::string& out, double value, char separator) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    // The shortest text that reads back as the same double, in fixed notation, is rounded as
    // decimal text, so 2.675 (stored a little below) still gives 2.68.
    char text[1100];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
    const bool negative = !shortest.empty() && shortest.front() == '-';
    if (negative) shortest.remove_prefix(1);
    const std::size_t point = std::min(shortest.find('.'), shortest.size());
    const std::string_view fraction = shortest.substr(std::min(point + 1, shortest.size()));
    // digits: a leading 0 for a carry, the integer digits, then exactly two decimals.
    char digits[sizeof text + 1];
    std::size_t count = 0;
    digits[count++] = '0';
    for (std::size_t k = 0; k < point; ++k) digits[count++] = shortest[k];
    for (std::size_t k = 0; k < 2; ++k) digits[count++] = k < fraction.size() ? fraction[k] : '0';
    if (fraction.size() > 2 && fraction[2] >= '5') {
        std::size_t k = count;
        while (digits[k - 1] == '9') digits[--k] = '0';
        ++digits[k - 1];
    }
    const std::size_t first = digits[0] == '0' ? 1 : 0;
    if (negative) out += '-';
    out.append(digits + first, count - 2 - first);
    out += separator;
    out.append(digits + count - 2, 2);
}

}  // namespace orbitrelle
