#include "table/TZytoCellStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

TEST(TZytoCellStoreTest, AdoptedCellIsFreedOnFreeOrWithTheStore) {
    // Leaks and double frees show under AddressSanitizer.
    TZytoCellStore store;
    auto freedNow = std::make_unique<TZytoCell>(1.0);
    TZytoCell* freed = freedNow.get();
    store.Adopt(std::move(freedNow));
    store.Adopt(std::make_unique<TZytoCell>(2.0));
    store.Free(freed);
    store.Free(store.Make(2));
}

}  // namespace
}  // namespace orbitrelle
