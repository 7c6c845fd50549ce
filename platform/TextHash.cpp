/*
 * Computes SipHash over text, eight bytes at a time, under a key drawn once per process. TextHash
 * and TextHashUpper use that key, so their values hold within one run only and must not be stored;
 * SipHash takes the caller's key. Letter case is folded in the loaded words, which spares a copy
 * of the text.
 */
#include "platform/TextHash.h"

#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace orbitrelle {

namespace {

// The process key. getrandom blocks only until the kernel's pool is first seeded, early in boot.
// Where it is missing, /dev/urandom; where that fails too, the clock and addresses this run was
// given, still unknown to whoever wrote the input beforehand.
TTextHashKey DrawKey() noexcept {
    TTextHashKey key{};
    auto* bytes = reinterpret_cast<char*>(key.data());
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal; both continue from
    // got, while other errors go on to the fallbacks.
    while (got < sizeof key) {
        const ssize_t n = getrandom(bytes + got, sizeof key - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == sizeof key) return key;
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (urandom.read(bytes, sizeof key)) return key;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    key[0] ^= now ^ reinterpret_cast<std::uintptr_t>(&key);
    key[1] ^= std::rotl(now, 32) ^ reinterpret_cast<std::uintptr_t>(&DrawKey);
    return key;
}

const TTextHashKey& ProcessKey() noexcept {
    // A local static is initialised once even when several threads make the first call together.
    static const TTextHashKey key = DrawKey();
    return key;
}

std::uint64_t LoadLittle(const char* p, std::size_t n) noexcept {
    std::uint64_t word = 0;
    unsigned char bytes[8] = {};
    if (n > 0) std::memcpy(bytes, p, n);  // an empty view may have no data at all
    // Assembling by shifts gives the same word on any byte order; bytes past n stay 0.
    for (std::size_t k = 0; k < 8; ++k) word |= std::uint64_t{bytes[k]} << (8 * k);
    return word;
}

// The ASCII letters a..z of each byte of word turned to A..Z, every other byte kept.
std::uint64_t UpperAscii(std::uint64_t word) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t low7 = word & ~highs;
    // With the top bits cleared no byte sum exceeds 0x7f + 0x1f = 0x9e, so nothing carries into
    // the next byte. The top bit is set from 'a' on: 0x61 + 0x1f = 0x80.
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * ones;
    const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;
    // ~word excludes bytes from 0x80 up, whose low seven bits may look like a letter: 0xe1 gives
    // 0x61.
    const std::uint64_t lower = atLeastA & ~aboveZ & ~word & highs;
    // 0x80 >> 2 is 0x20, the distance between the cases: 0x61 becomes 0x41.
    return word - (lower >> 2);
}

struct TState {
    std::uint64_t V0, V1, V2, V3;

    void Round() noexcept {
        V0 += V1;
        V1 = std::rotl(V1, 13);
        V1 ^= V0;
        V0 = std::rotl(V0, 32);
        V2 += V3;
        V3 = std::rotl(V3, 16);
        V3 ^= V2;
        V0 += V3;
        V3 = std::rotl(V3, 21);
        V3 ^= V0;
        V2 += V1;
        V1 = std::rotl(V1, 17);
        V1 ^= V2;
        V2 = std::rotl(V2, 32);
    }
};

template <int C, int D, bool Upper>
std::uint64_t Sip(std::string_view text, const TTextHashKey& key) noexcept {
    TState s{key[0] ^ 0x736f6d6570736575u, key[1] ^ 0x646f72616e646f6du,
             key[0] ^ 0x6c7967656e657261u, key[1] ^ 0x7465646279746573u};
    const auto load = [&text](std::size_t at, std::size_t n) {
        const std::uint64_t word = LoadLittle(text.data() + at, n);
        return Upper ? UpperAscii(word) : word;
    };
    const auto absorb = [&s](std::uint64_t m) {
        s.V3 ^= m;
        for (int r = 0; r < C; ++r) s.Round();
        s.V0 ^= m;
    };
    const std::size_t whole = text.size() & ~std::size_t{7};
    for (std::size_t at = 0; at < whole; at += 8) absorb(load(at, 8));
    // The tail is at most 7 bytes, leaving the top byte for the length modulo 256: 13 bytes make
    // one whole word, then 5 bytes with 13 on top. The length is added after folding, or a length
    // of 97 would be changed as an 'a'.
    absorb(load(whole, text.size() - whole) | (static_cast<std::uint64_t>(text.size()) << 56));
    s.V2 ^= 0xff;
    for (int r = 0; r < D; ++r) s.Round();
    return s.V0 ^ s.V1 ^ s.V2 ^ s.V3;
}

}  // namespace

std::uint64_t SipHash(std::string_view text, const TTextHashKey& key, bool upper,
                      std::array<int, 2> rounds) noexcept {
    // Only rounds[0] chooses: 2 gives 2 and 4 rounds, any other value 1 and 3.
    if (rounds[0] == 2) return upper ? Sip<2, 4, true>(text, key) : Sip<2, 4, false>(text, key);
    return upper ? Sip<1, 3, true>(text, key) : Sip<1, 3, false>(text, key);
}

std::uint64_t TextHash(std::string_view text) noexcept {
    return Sip<1, 3, false>(text, ProcessKey());
}

std::uint64_t TextHashUpper(std::string_view text) noexcept {
    return Sip<1, 3, true>(text, ProcessKey());
}

}  // namespace orbitrelle
