#include "table/TZytoCellStore.h"

#include <algorithm>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define ORBITRELLE_POISON_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBITRELLE_POISON_CELLS 1
#endif
#endif

#ifdef ORBITRELLE_POISON_CELLS
#include <sanitizer/asan_interface.h>
#endif

namespace orbitrelle {

namespace {

// Blocks double in size from the first to the largest, so a small table stays small and a table
// of tens of millions of cells makes a few hundred allocations of 32 MB.
constexpr std::size_t kFirstBlockCells = 64;
constexpr std::size_t kLargestBlockCells = std::size_t{1} << 20;

// A block cell outlives its row in memory; under AddressSanitizer it is poisoned when it leaves
// the table, so a pointer kept past its row's or column's deletion is reported where it is used.
void Poison([[maybe_unused]] TZytoCell* cell, [[maybe_unused]] std::size_t count) noexcept {
#ifdef ORBITRELLE_POISON_CELLS
    ASAN_POISON_MEMORY_REGION(cell, count * sizeof(TZytoCell));
#endif
}

void Unpoison([[maybe_unused]] TZytoCell* cell, [[maybe_unused]] std::size_t count) noexcept {
#ifdef ORBITRELLE_POISON_CELLS
    ASAN_UNPOISON_MEMORY_REGION(cell, count * sizeof(TZytoCell));
#endif
}

}  // namespace

TZytoCellStore::~TZytoCellStore() {
    for (TBlock& block : FBlocks) Unpoison(block.Cells, block.Size);
}

TZytoCell* TZytoCellStore::Make(std::size_t count) {
    if (count == 0) return nullptr;
    if (FBlocks.empty() || FBlocks.back().Size - FBlocks.back().Used < count) {
        const std::size_t wanted = FBlocks.empty()
                                       ? kFirstBlockCells
                                       : std::min(2 * FBlocks.back().Size, kLargestBlockCells);
        // A whole number of requests, so rows of one length fill their blocks without a gap.
        AddBlock(count * std::max<std::size_t>(1, wanted / count));
    }
    TBlock& block = FBlocks.back();
    TZytoCell* cells = block.Cells + block.Used;
    std::uninitialized_default_construct_n(cells, count);
    block.Used += count;
    return cells;
}

void TZytoCellStore::Reserve(std::size_t count) {
    if (count == 0 || (!FBlocks.empty() && FBlocks.back().Size - FBlocks.back().Used >= count))
        return;
    AddBlock(count);
}

void TZytoCellStore::AddBlock(std::size_t size) {
    // Storage only: cells are constructed as they are handed out.
    TLargeMemory memory = AllocateLarge(size * sizeof(TZytoCell));
    auto* cells = reinterpret_cast<TZytoCell*>(memory.get());
    FBlocks.push_back({std::move(memory), cells, 0, size});
}

void TZytoCellStore::Adopt(std::unique_ptr<TZytoCell> cell) {
    TZytoCell* key = cell.get();
    FAdopted.emplace(key, std::move(cell));
}

void TZytoCellStore::Absorb(TZytoCellStore&& other) {
    FBlocks.reserve(FBlocks.size() + other.FBlocks.size());
    FAdopted.reserve(FAdopted.size() + other.FAdopted.size());
    for (TBlock& block : other.FBlocks) FBlocks.push_back(std::move(block));
    FAdopted.merge(other.FAdopted);
    other.FBlocks.clear();
}

void TZytoCellStore::Free(TZytoCell* cell) noexcept {
    if (!FAdopted.empty()) {
        const auto adopted = FAdopted.find(cell);
        if (adopted != FAdopted.end()) {
            FAdopted.erase(adopted);
            return;
        }
    }
    Poison(cell, 1);
}

}  // namespace orbitrelle
