// The yardstick of the dense path's loading: a reader that stores every value. It reads the
// three files of a run (the users x items matrix and the two similarity matrices, whose two
// leading and two trailing lines it passes over), cuts each
// into pieces of whole lines, and on every processor converts every field after a line's first
// into one array of doubles for the file (NaN where a field is empty or no number), keeping the
// row names as views into the bytes. With "--serial" everything runs on the calling thread: the
// single-thread parse. Prints the seconds of reading, of parsing and in all, and the values.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TLargeAllocator.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TStoredFile {
    std::vector<std::string_view> Names;      // of the rows
    orbitrelle::TLargeVector<double> Values;  // rows x columns, row after row
    std::size_t Columns = 0;
};

// The fields of the header after the corner field.
std::size_t ColumnsOf(std::string_view header) {
    return static_cast<std::size_t>(std::count(header.begin(), header.end(), ','));
}

// Lines [begin, end) of text (offsets of line starts in starts) into stored, row by row.
void StoreLines(std::string_view text, const std::vector<std::size_t>& starts, std::size_t begin,
                std::size_t end, char separator, TStoredFile& stored) {
    const double missing = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = begin; k < end; ++k) {
        std::string_view line = text.substr(starts[k], starts[k + 1] - starts[k]);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        double* row = stored.Values.data() + (k - 1) * stored.Columns;
        std::size_t comma = line.find(',');
        stored.Names[k - 1] = line.substr(0, comma);
        for (std::size_t column = 0; column < stored.Columns; ++column) {
            double value = missing;
            if (comma != std::string_view::npos) {
                const std::size_t from = comma + 1;
                comma = line.find(',', from);
                const std::string_view field = line.substr(from, comma - from);
                if (!orbitrelle::TryStrToFloat(field, separator, value)) value = missing;
            }
            row[column] = value;
        }
    }
}

// wrapped: a similarity matrix, whose first two and last two lines are no part of it.
TStoredFile StoreFile(std::string_view text, char separator, bool wrapped) {
    // Where each line starts, found side by side in pieces.
    const std::size_t pieces = std::max<std::size_t>(1, orbitrelle::AvailableProcessors());
    std::vector<std::vector<std::size_t>> pieceStarts(pieces);
    orbitrelle::ParallelFor(pieces, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const std::size_t from = text.size() * p / pieces;
            const std::size_t to = text.size() * (p + 1) / pieces;
            for (std::size_t at = from; at < to; ++at) {
                const void* lf = std::memchr(text.data() + at, '\n', to - at);
                if (lf == nullptr) break;
                at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
                if (at + 1 < text.size()) pieceStarts[p].push_back(at + 1);
            }
        }
    });
    std::vector<std::size_t> starts{0};
    for (const auto& piece : pieceStarts) starts.insert(starts.end(), piece.begin(), piece.end());
    starts.push_back(text.size());
    if (wrapped) {
        if (starts.size() < 6) return {};
        starts.erase(starts.begin(), starts.begin() + 2);
        starts.resize(starts.size() - 2);
    }
    const std::size_t lines = starts.size() - 1;
    TStoredFile stored;
    if (lines == 0) return stored;
    stored.Columns = ColumnsOf(text.substr(0, starts[1]));
    stored.Names.resize(lines - 1);
    stored.Values.resize((lines - 1) * stored.Columns);
    orbitrelle::ParallelFor(lines - 1, 64, [&](std::size_t begin, std::size_t end) {
        StoreLines(text, starts, begin + 1, end + 1, separator, stored);
    });
    return stored;
}

}  // namespace

int main(int argc, char** argv) {
    const bool serial = argc == 5 && std::strcmp(argv[4], "--serial") == 0;
    if (argc != 4 && !serial) {
        std::fprintf(stderr, "read_store sourcedata userssims itemssims [--serial]\n");
        return 1;
    }
    try {
        std::optional<orbitrelle::TWorkAlone> alone;
        if (serial) alone.emplace();
        const char separator = orbitrelle::DecimalSeparator();
        double readSeconds = 0, parseSeconds = 0;
        std::size_t values = 0, numbers = 0;
        for (int k = 1; k < 4; ++k) {
            Clock::time_point step = Clock::now();
            const orbitrelle::TByteBuffer bytes = orbitrelle::ReadWholeFile(argv[k]);
            readSeconds += SecondsSince(step);
            step = Clock::now();
            const TStoredFile stored = StoreFile(bytes.View(), separator, k > 1);
            parseSeconds += SecondsSince(step);
            values += stored.Values.size();
            for (const double v : stored.Values) numbers += !std::isnan(v);
        }
        std::printf(
            "processors %u  reading %.3f s  parse and store %.3f s  all %.3f s  %zu cells, "
            "%zu numbers\n",
            orbitrelle::AvailableProcessors(), readSeconds, parseSeconds,
            readSeconds + parseSeconds, values, numbers);
    } catch (const orbitrelle::Exception& error) {
        std::fprintf(stderr, "read_store: %s\n", error.what());
        return 1;
    }
    return 0;
}
