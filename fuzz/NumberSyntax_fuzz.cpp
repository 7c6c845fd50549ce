// The number readers on any text, held against their plain versions with both separators; and
// the round trip: a double written with %.17g reads back equal, also with the comma.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/PlainReaders.h"
#include "platform/Conversions.h"

namespace {

// Both read the text alike: both refuse it, or both give the same double, bit for bit.
bool SameFloat(std::string_view text, char separator) {
    double value = 0;
    double expected = 0;
    const bool read = orbitrelle::TryStrToFloat(text, separator, value);
    if (read != orbitrelle::plain::ReadFloat(text, separator, expected)) return false;
    return !read || std::memcmp(&value, &expected, sizeof value) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!SameFloat(text, '.') || !SameFloat(text, ',')) __builtin_trap();
    int integer = 0;
    int expected = 0;
    const bool read = orbitrelle::TryStrToInt(text, integer);
    if (read != orbitrelle::plain::ReadInt(text, expected) || (read && integer != expected))
        __builtin_trap();

    if (size >= sizeof(double)) {
        double original = 0;
        std::memcpy(&original, data, sizeof original);
        if (std::isfinite(original)) {
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.17g", original);
            double back = 0;
            if (!orbitrelle::TryStrToFloat(printed, '.', back) || back != original)
                __builtin_trap();
            std::string comma(printed);
            for (char& c : comma)
                if (c == '.') c = ',';
            if (!orbitrelle::TryStrToFloat(comma, ',', back) || back != original) __builtin_trap();
            std::string label;
            orbitrelle::AppendFixed2(label, original, '.');
        }
    }
    return 0;
}
