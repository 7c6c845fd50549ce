// The least any tool must do with the input: read the three files and convert every field of
// every matrix line to a number. Its run time is the yardstick for the whole program's.
#include <cstdio>
#include <string_view>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/TStringList.h"

namespace {

// Returns how many fields converted, so the work cannot be optimised away.
long ConvertAll(const orbitrelle::TStringList& lines, char separator) {
    long converted = 0;
    for (int i = 1; i < lines.Count(); ++i) {
        std::string_view rest = lines[i];
        const std::size_t first = rest.find(',');
        if (first == std::string_view::npos) continue;
        rest.remove_prefix(first + 1);  // the row name
        for (;;) {
            const std::size_t comma = rest.find(',');
            double value = 0;
            converted += orbitrelle::TryStrToFloat(rest.substr(0, comma), separator, value);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return converted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "read_limit sourcedata userssims itemssims\n");
        return 1;
    }
    try {
        const char separator = orbitrelle::DecimalSeparator();
        long converted = 0;
        for (int k = 1; k < 4; ++k) {
            orbitrelle::TStringList lines;
            lines.LoadFromFile(argv[k]);
            converted += ConvertAll(lines, separator);
        }
        std::fprintf(stderr, "%ld numbers\n", converted);
    } catch (const orbitrelle::Exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 2;
    }
    return 0;
}
