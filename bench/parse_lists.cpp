// The least a reader of a rating list must do, as the yardstick of its loading: read the file,
// and on every processor, a piece of whole lines each, find the three fields of every line and
// convert the value, storing nothing. With "--store" it also keeps every line's fields as they
// come (the ids as views, the values as numbers), the reader that stores every value. With
// "--reader" it times the product's rating list reader on the same bytes instead. Prints the
// seconds of the reading and of the parse, and the lines.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lists/TRatingList.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TStored {
    std::vector<std::string_view> Users, Items;
    std::vector<double> Values;
};

// The end of the field that starts at pos: the next separator (",", tab or "::") or the end.
std::size_t FieldEnd(std::string_view line, std::size_t pos) {
    while (pos < line.size() && line[pos] != ',' && line[pos] != '\t' && line[pos] != ':') ++pos;
    return pos;
}

std::size_t SeparatorLength(std::string_view line, std::size_t pos) {
    return pos + 1 < line.size() && line[pos] == ':' && line[pos + 1] == ':' ? 2 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--store" && mode != "--reader")) {
        std::fprintf(stderr, "parse_lists RATINGLIST [--store|--reader]\n");
        return 1;
    }
    try {
        const bool store = mode == "--store";
        Clock::time_point start = Clock::now();
        const orbitrelle::TByteBuffer bytes = orbitrelle::ReadWholeFile(argv[1]);
        const double readSeconds = SecondsSince(start);
        const std::string_view text = bytes.View();
        if (mode == "--reader") {
            start = Clock::now();
            const orbitrelle::TRatingList list(text, argv[1]);
            std::printf(
                "processors %u  reading %.3f s  rating list reader %.3f s  %zu ratings, "
                "%d users, %d items\n",
                orbitrelle::AvailableProcessors(), readSeconds, SecondsSince(start),
                list.RatingCount(), list.Users().Count(), list.Items().Count());
            return 0;
        }
        const char decimal = orbitrelle::DecimalSeparator();

        start = Clock::now();
        const std::size_t pieces = 4 * static_cast<std::size_t>(orbitrelle::AvailableProcessors());
        std::vector<std::size_t> lines(pieces), numbers(pieces);
        std::vector<TStored> stored(store ? pieces : 0);
        orbitrelle::ParallelFor(pieces, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; ++p) {
                // Whole lines: a piece starts after the line break at or past its share.
                const auto startOf = [&](std::size_t k) -> std::size_t {
                    if (k == 0) return 0;
                    if (k == pieces) return text.size();
                    const std::size_t at = text.find('\n', text.size() * k / pieces);
                    return at == std::string_view::npos ? text.size() : at + 1;
                };
                for (std::size_t pos = startOf(p), stop = startOf(p + 1); pos < stop;) {
                    std::size_t next = text.find('\n', pos);
                    if (next == std::string_view::npos || next > stop) next = stop;
                    const std::string_view line = text.substr(pos, next - pos);
                    pos = next + 1;
                    const std::size_t userEnd = FieldEnd(line, 0);
                    if (userEnd >= line.size()) continue;
                    const std::size_t itemBegin = userEnd + SeparatorLength(line, userEnd);
                    const std::size_t itemEnd = FieldEnd(line, itemBegin);
                    if (itemEnd >= line.size()) continue;
                    const std::size_t valueBegin = itemEnd + SeparatorLength(line, itemEnd);
                    std::size_t valueEnd = FieldEnd(line, valueBegin);
                    if (valueEnd > valueBegin && line[valueEnd - 1] == '\r') --valueEnd;
                    double value = 0;
                    numbers[p] += orbitrelle::TryStrToFloat(
                        line.substr(valueBegin, valueEnd - valueBegin), decimal, value);
                    ++lines[p];
                    if (store) {
                        stored[p].Users.push_back(line.substr(0, userEnd));
                        stored[p].Items.push_back(line.substr(itemBegin, itemEnd - itemBegin));
                        stored[p].Values.push_back(value);
                    }
                }
            }
        });
        const double parseSeconds = SecondsSince(start);
        std::size_t allLines = 0, allNumbers = 0;
        for (std::size_t p = 0; p < pieces; ++p) {
            allLines += lines[p];
            allNumbers += numbers[p];
        }
        std::printf("processors %u  reading %.3f s  parse%s %.3f s  %zu lines, %zu numbers\n",
                    orbitrelle::AvailableProcessors(), readSeconds, store ? " and store" : "",
                    parseSeconds, allLines, allNumbers);
    } catch (const orbitrelle::Exception& error) {
        std::fprintf(stderr, "parse_lists: %s\n", error.what());
        return 1;
    }
    return 0;
}
