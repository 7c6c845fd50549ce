/*
 * Checks the sort order and the index checks of the pointer list. Many of the sorted items tie,
 * because the order the quicksort gives to ties is itself under test. The lists point into a local
 * vector, which must not be resized while they are in use.
 */
#include "platform/TList.h"

#include <gtest/gtest.h>

#include <random>

namespace orbitrelle {
namespace {

// Descending by the tens digit only, so values in one decade tie.
int CompareDecades(const int* a, const int* b) {
    // 57 and 51 both become 5 and tie; 60 against 51 gives -1, which puts 60 first.
    const int x = *a / 10;
    const int y = *b / 10;
    return x == y ? 0 : (x > y ? -1 : 1);
}

std::vector<int> Values(const TList<int>& list) {
    std::vector<int> values;
    for (int i = 0; i < list.Count(); ++i) values.push_back(*list[i]);
    return values;
}

TEST(TListTest, SortsInTheQuicksortsOwnOrderOnTies) {
    // Worked through the sort's steps by hand: the pivot is the middle item, ties are exchanged.
    static const struct {
        std::vector<int> input;
        std::vector<int> sorted;
    } cases[] = {
        {{1, 2, 3}, {3, 2, 1}},
        {{10, 20, 30}, {30, 20, 10}},
        {{50, 51, 52}, {52, 51, 50}},
        {{50, 51, 52, 53}, {52, 53, 50, 51}},
        {{}, {}},
        {{5}, {5}},
    };
    for (const auto& c : cases) {
        std::vector<int> storage = c.input;
        TList<int> list;
        for (int& v : storage) list.Add(&v);
        // 50, 51 and 52 tie yet come out as 52, 51, 50; a stable sort would leave them as they
        // were and fail.
        list.Sort(CompareDecades);
        EXPECT_EQ(Values(list), c.sorted) << testing::PrintToString(c.input);
    }
}

TEST(TListTest, SortPrefixPlacesTheSameItemsUpToTheLimit) {
    // The fixed seed repeats the same 300 rounds on each run.
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> storage(1 + random() % 60);
        // Values 0 to 79 fall into just eight decades, so ties are frequent.
        for (int& v : storage) v = static_cast<int>(random() % 80);
        const int last = static_cast<int>(random() % storage.size());
        TList<int> full;
        TList<int> prefix;
        for (int& v : storage) {
            full.Add(&v);
            prefix.Add(&v);
        }
        full.Sort(CompareDecades);
        prefix.SortPrefix(CompareDecades, last);
        // This compares pointers, not values, so two tied items in exchanged places would be
        // noticed.
        for (int k = 0; k <= last; ++k) ASSERT_EQ(full[k], prefix[k]) << round << " " << k;
    }
}

TEST(TListTest, RefusesIndicesOutsideWithTheIndex) {
    int v = 0;
    TList<int> list;
    list.Add(&v);
    try {
        // With one item in the list, 1 is the first index past the end.
        list.Get(1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Index(), 1);
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Put(1, &v), EListError);
}

}  // namespace
}  // namespace orbitrelle
