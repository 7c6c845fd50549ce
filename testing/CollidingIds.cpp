#include "testing/CollidingIds.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string_view>

namespace orbitrelle::testing_support {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Two 16-byte blocks of UTF-8 letters and digits that change the hash's state alike, found by
// bench/colliding_ids.py: in each 8-byte word the hash's mixed values differ in the top bit
// alone, a difference that passes the multiply unchanged and that the second word cancels.
constexpr std::string_view kBlocks[2] = {
    "Csx"
    "L\xd1\x89\xca\xa2"
    "B6w8\xc9\x92\xd0\xa1",
    "Cs5flor1B64Rdxx0",
};

std::uint64_t Next(std::uint64_t& state) {
    std::uint64_t x = state += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

std::string RandomText(std::size_t length, std::uint64_t& state) {
    std::string text(length, ' ');
    for (char& c : text) c = kAlphabet[Next(state) % (sizeof kAlphabet - 1)];
    return text;
}

std::size_t BlocksFor(std::size_t count) {
    return std::max<std::size_t>(1, std::bit_width(count > 0 ? count - 1 : 0));
}

}  // namespace

std::vector<std::string> CollidingIds(std::size_t count) {
    const std::size_t width = BlocksFor(count);
    std::vector<std::string> ids(count);
    for (std::size_t i = 0; i < count; ++i) {
        ids[i].reserve(16 * width);
        for (std::size_t b = 0; b < width; ++b) ids[i] += kBlocks[(i >> b) & 1];
    }
    return ids;
}

std::vector<std::string> RandomIdsLike(std::size_t count) {
    std::uint64_t state = 62;
    std::vector<std::string> ids(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A number in front keeps them distinct.
        const std::string number = std::to_string(i) + "_";
        ids[i] = number + RandomText(16 * BlocksFor(count) - number.size(), state);
    }
    return ids;
}

double CollidingOverRandom(std::size_t count,
                           const std::function<void(const std::vector<std::string>&)>& work) {
    const std::vector<std::string> lists[2] = {RandomIdsLike(count), CollidingIds(count)};
    // The processor time of the process, not the time on the clock: a test that runs beside
    // others (or on a loaded machine) loses the processor now and then, which says nothing of
    // the table; a test runs in a process of its own.
    const auto processorSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    };
    double least[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int run = 0; run < 5; ++run) {
        for (int k = 0; k < 2; ++k) {
            const double start = processorSeconds();
            work(lists[k]);
            least[k] = std::min(least[k], processorSeconds() - start);
        }
        // A table that scans is far past any margin already: spare the runs that would repeat it.
        if (least[1] > 10 * least[0]) break;
    }
    return least[1] / std::max(least[0], 1e-6);
}

}  // namespace orbitrelle::testing_support
