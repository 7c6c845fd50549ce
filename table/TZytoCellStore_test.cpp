#include "table/TZytoCellStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "table/TableTesting.h"

namespace orbitrelle {
namespace {

TEST(TZytoCellStoreTest, MakeGivesFreshContiguousCellsThatNeverMove) {
    TZytoCellStore store;
    std::vector<TZytoCell*> runs;
    // Enough requests of mixed sizes to span several blocks, one larger than any block.
    for (std::size_t count : {1u, 3u, 64u, 63u, 500u, 1u, 300000u, 7u, 1000u}) {
        TZytoCell* cells = store.Make(count);
        for (std::size_t k = 0; k < count; ++k) {
            ASSERT_FALSE(cells[k].IsAvailable());
            ASSERT_EQ(cells[k].GetExtraValue(), -1.0);
            cells[k].SetValue(static_cast<double>(runs.size() * 1000000 + k));
        }
        runs.push_back(cells);
    }
    // Every cell of every run still holds what was written there: nothing moved or overlapped.
    std::size_t run = 0;
    for (std::size_t count : {1u, 3u, 64u, 63u, 500u, 1u, 300000u, 7u, 1000u}) {
        for (std::size_t k = 0; k < count; ++k) {
            ASSERT_EQ(runs[run][k].GetValue(), static_cast<double>(run * 1000000 + k))
                << "run " << run << " cell " << k;
        }
        ++run;
    }
}

using table_testing::TCountedCell;

TEST(TZytoCellStoreTest, AdoptedCellIsFreedOnFreeOrWithTheStore) {
    int freedNowDestroyed = 0;
    int keptDestroyed = 0;
    {
        TZytoCellStore store;
        auto freedNow = std::make_unique<TCountedCell>(1.0, freedNowDestroyed);
        TZytoCell* freed = freedNow.get();
        store.Adopt(std::move(freedNow));
        store.Adopt(std::make_unique<TCountedCell>(2.0, keptDestroyed));
        store.Free(freed);
        EXPECT_EQ(1, freedNowDestroyed);
        EXPECT_EQ(0, keptDestroyed);
        // A block cell stays with its block; the adopted ones are not touched.
        store.Free(store.Make(2));
        EXPECT_EQ(1, freedNowDestroyed);
        EXPECT_EQ(0, keptDestroyed);
    }
    // Each exactly once; a use after a free shows under AddressSanitizer.
    EXPECT_EQ(1, freedNowDestroyed);
    EXPECT_EQ(1, keptDestroyed);
}

}  // namespace
}  // namespace orbitrelle
