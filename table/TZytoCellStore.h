#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/LargeMemory.h"
#include "table/TZytoCell.h"

namespace orbitrelle {

// Storage of a table's cells: the cells the table makes come from large blocks in huge pages, so
// a table of millions of cells makes a few hundred allocations and few page faults; cells a
// caller hands over (SetCell) are adopted one by one. Block cells are never moved while the
// store lives.
class TZytoCellStore {
  public:
    TZytoCellStore() = default;
    ~TZytoCellStore();
    TZytoCellStore(const TZytoCellStore&) = delete;
    TZytoCellStore& operator=(const TZytoCellStore&) = delete;

    // count new unavailable cells, contiguous in memory.
    TZytoCell* Make(std::size_t count);
    // Room for count more cells in one block, for a caller that knows how many it will make.
    void Reserve(std::size_t count);
    // The store takes the cell over.
    void Adopt(std::unique_ptr<TZytoCell> cell);
    // The cell leaves the table: an adopted cell is freed now, a block cell with its block.
    void Free(TZytoCell* cell) noexcept;
    // Takes other's cells over, where they stand; other is left empty. So threads can each make
    // cells from a store of their own for one table.
    void Absorb(TZytoCellStore&& other);

  private:
    // Block cells are constructed when handed out. Their destructor does nothing, so the block
    // is released without running it on millions of cells.
    struct TBlock {
        TLargeMemory Memory;
        TZytoCell* Cells = nullptr;
        std::size_t Used = 0;
        std::size_t Size = 0;
    };

    void AddBlock(std::size_t size);

    std::vector<TBlock> FBlocks;
    std::unordered_map<TZytoCell*, std::unique_ptr<TZytoCell>> FAdopted;
};

}  // namespace orbitrelle
