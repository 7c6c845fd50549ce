#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orbitrelle {

// One cell of a sparse row: the column (a node of the same kind) and its value.
struct TSparseCell {
    std::uint32_t Column;
    double Value;
};

// The cells of a square table of similarities that are worth holding, row by row: row r's
// cells are Cells[Starts[r] .. Starts[r + 1]), columns ascending, at most one a column. Memory
// grows with the cells held (16 bytes each) and the rows (8 bytes each), never rows squared.
struct TSparseRows {
    std::vector<std::size_t> Starts = {0};  // rows + 1 offsets
    std::vector<TSparseCell> Cells;

    int Rows() const noexcept { return static_cast<int>(Starts.size()) - 1; }
    std::span<const TSparseCell> Row(int row) const noexcept {
        const auto r = static_cast<std::size_t>(row);
        return {Cells.data() + Starts[r], Starts[r + 1] - Starts[r]};
    }
    // Closes the row whose cells were appended since the last call.
    void EndRow() { Starts.push_back(Cells.size()); }
};

}  // namespace orbitrelle
