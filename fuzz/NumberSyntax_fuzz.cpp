// The number readers on any text, and the round trip: a double written with %.17g reads back
// equal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/Conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    if (orbitrelle::TryStrToFloat(text, '.', value) && !std::isfinite(value)) __builtin_trap();
    orbitrelle::TryStrToFloat(text, ',', value);
    int integer = 0;
    orbitrelle::TryStrToInt(text, integer);

    if (size >= sizeof(double)) {
        double original = 0;
        std::memcpy(&original, data, sizeof original);
        if (std::isfinite(original)) {
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.17g", original);
            double back = 0;
            if (!orbitrelle::TryStrToFloat(printed, '.', back) || back != original) __builtin_trap();
            std::string label;
            orbitrelle::AppendFixed2(label, original, '.');
        }
    }
    return 0;
}
