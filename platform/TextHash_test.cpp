/*
 * Checks the text hashes from three sides: SipHash against published values under a fixed key, the
 * case folding of the upper variant, and the spread of TextHash over ids built to collide under
 * the standard library's hash. The process key differs from run to run, so tests that go through
 * it compare hashes or count buckets, and exact values are expected only where the key is passed
 * in.
 */
#include "platform/TextHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "testing/CollidingIds.h"

namespace orbitrelle {
namespace {

using testing_support::CollidingIds;
using testing_support::RandomIdsLike;

// The bytes 0, 1, ... count - 1: Bytes(3) holds 00 01 02. Appending one char at a time keeps the
// leading zero byte, which a C string would end at.
std::string Bytes(int count) {
    std::string bytes;
    for (int k = 0; k < count; ++k) bytes += static_cast<char>(k);
    return bytes;
}

TEST(TextHashTest, ComputesThePublishedSipHashValues) {
    // The key is the bytes 00 to 0f read as two little-endian words. SipHash takes eight bytes at
    // a time, so the lengths cover no input, one whole word with seven bytes left (15), and seven
    // words with seven left (63).
    const TTextHashKey key{0x0706050403020100u, 0x0f0e0d0c0b0a0908u};
    EXPECT_EQ(SipHash(Bytes(0), key, false, {2, 4}), 0x726fdb47dd0e0e31u);
    EXPECT_EQ(SipHash(Bytes(15), key, false, {2, 4}), 0xa129ca6149be45e5u);
    EXPECT_EQ(SipHash(Bytes(63), key, false, {2, 4}), 0x958a324ceb064572u);
}

TEST(TextHashTest, UpperFoldsAsciiLettersOnly) {
    const struct {
        std::string A, B;
        bool Same;
    } cases[] = {
        {"rock & roll", "ROCK & ROLL", true},
        {"a-long-name-past-two-words", "A-LONG-NAME-PAST-TWO-WORDS", true},
        {"az", "AZ", true},
        {"`{", "@[", false},  // the bytes beside the letters
        {"\xc3\xa9", "\xc3\x89", false},
        {"\xe1", "\xc1", false},
        {"abc", "abcd", false},
        {"a", std::string("a\0", 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextHashUpper(c.A) == TextHashUpper(c.B), c.Same) << c.A << " / " << c.B;
        const TTextHashKey key{1, 2};
        EXPECT_EQ(SipHash(c.A, key, true) == SipHash(c.B, key, true), c.Same) << c.A;
    }
    EXPECT_NE(TextHash("abc"), TextHash("ABC"));
    EXPECT_EQ(TextHashUpper("ABC"), TextHash("ABC"));
}

// The ids really collide under the standard hash, and spread under ours as random ones do.
TEST(TextHashTest, SpreadsIdsThatCollideUnderTheStandardHash) {
    constexpr std::size_t count = std::size_t{1} << 17;
    const std::vector<std::string> crafted = CollidingIds(count);
    std::vector<std::string> sorted = crafted;
    std::sort(sorted.begin(), sorted.end());
    // No id occurs twice; equal ids would share a hash under any function and prove nothing.
    ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX
    std::unordered_set<std::size_t> standard;
    for (const std::string& id : crafted) standard.insert(std::hash<std::string>{}(id));
    EXPECT_EQ(standard.size(), 1u);
#endif
    const auto buckets = [](const std::vector<std::string>& ids) {
        std::vector<bool> used(count);
        std::size_t distinct = 0;
        for (const std::string& id : ids) {
            // count is a power of two, so the mask keeps the low 17 bits as a bucket from 0 to
            // count - 1.
            const std::size_t bucket = TextHash(id) & (count - 1);
            if (!used[bucket]) ++distinct;
            used[bucket] = true;
        }
        return distinct;
    };
    // count keys in count buckets fill about 1 - 1/e of them.
    const std::size_t random = buckets(RandomIdsLike(count));
    // For 131072 ids, 1 - 1/e is about 82850 buckets and this bound is 78642, which leaves room
    // for chance under a new key each run.
    EXPECT_GT(random, count / 10 * 6);
    EXPECT_GT(buckets(crafted), random / 100 * 98);
}

}  // namespace
}  // namespace orbitrelle
