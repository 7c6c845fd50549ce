#pragma once

#include <cstdint>
#include <vector>

namespace orbitrelle {

// The list's quicksort (platform/ListQuickSort.h) of cell values in the order of
// CompareCellValues, each value carrying its column, with the same exchanges and so the same
// result, ties included: Sort(values, columns, count, limit) leaves both arrays as
// ListQuickSort(pairs, 0, count - 1, limit, compare on the values) leaves the (value, column)
// pairs. It is faster on long ranges: a partition pass classifies its whole range against the
// pivot at once, into bit masks, and its scans then jump from stop to stop.
// REQUIRES: finite values.
class TCellValueQuickSort {
  public:
    void Sort(double* values, std::uint32_t* columns, int count, int limit);

  private:
    struct TCut {
        int I;
        int J;
    };
    void SortRange(int l, int r, int limit);
    TCut PartitionScalar(int l, int r) noexcept;
    TCut PartitionByStops(int l, int r) noexcept;

    double* FValues = nullptr;
    std::uint32_t* FColumns = nullptr;
    // A range's stops, in words of 64 values: bit k of a word of FStopsLeft is set when its
    // value k stops the scan from the left (is not above the pivot), bit 63 - k of a word of
    // FStopsRight when the value stops the scan from the right (is not below the pivot).
    std::vector<std::uint64_t> FStopsLeft;
    std::vector<std::uint64_t> FStopsRight;
};

}  // namespace orbitrelle
