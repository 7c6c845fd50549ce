#include "similarity/CellValueQuickSort.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "table/TZytoPrimitiveTable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbitrelle {

namespace {

// With t = kCellOrderTolerance, CompareCellValues(x, p) < 0 exactly when x - p > t, and > 0
// exactly when x - p < -t: for finite x and p the rounded difference has the sign of x - p (or
// is 0 when they are equal), so |x - p| > t with x >= p is x - p > t, and with x < p it is
// -(x - p) > t.
bool Above(double x, double pivot) noexcept { return x - pivot > kCellOrderTolerance; }
bool Below(double x, double pivot) noexcept { return x - pivot < -kCellOrderTolerance; }

// Below this many values a range is partitioned by the plain scans.
constexpr int kStopsFrom = 48;

constexpr int kWordBits = 64;

#if defined(__SSE2__)
// The four comparison results of a and b as bits 0 .. 3: a result sets all 64 bits of its lane,
// so the sign of the lane's upper float is the result.
int Signs(__m128d a, __m128d b) noexcept {
    return _mm_movemask_ps(
        _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// The same as bits 3 .. 0.
int ReversedSigns(__m128d a, __m128d b) noexcept {
    return _mm_movemask_ps(
        _mm_shuffle_ps(_mm_castpd_ps(b), _mm_castpd_ps(a), _MM_SHUFFLE(1, 3, 1, 3)));
}
#endif

struct TStops {
    std::uint64_t Left;
    std::uint64_t Right;
};

// The stops of count <= 64 values against the pivot: bit k of Left is !Above(values[k], pivot),
// bit 63 - k of Right !Below(values[k], pivot), so that both scans walk from the lowest bit.
TStops Classify(const double* values, int count, double pivot) noexcept {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    int k = 0;
#if defined(__SSE2__)
    // The same comparisons, four values at a time (GCC does not vectorise the plain loop, and
    // every x86-64 has SSE2).
    const __m128d pivots = _mm_set1_pd(pivot);
    const __m128d above = _mm_set1_pd(kCellOrderTolerance);
    const __m128d below = _mm_set1_pd(-kCellOrderTolerance);
    for (; k + 4 <= count; k += 4) {
        const __m128d d0 = _mm_sub_pd(_mm_loadu_pd(values + k), pivots);
        const __m128d d1 = _mm_sub_pd(_mm_loadu_pd(values + k + 2), pivots);
        left |= std::uint64_t(Signs(_mm_cmpngt_pd(d0, above), _mm_cmpngt_pd(d1, above))) << k;
        right |= std::uint64_t(ReversedSigns(_mm_cmpnlt_pd(d0, below), _mm_cmpnlt_pd(d1, below)))
                 << (kWordBits - 4 - k);
    }
#endif
    for (; k < count; ++k) {
        left |= std::uint64_t{!Above(values[k], pivot)} << k;
        right |= std::uint64_t{!Below(values[k], pivot)} << (kWordBits - 1 - k);
    }
    return {left, right};
}

// The set bits of the masks of count values, from the first on.
class TStopsForward {
  public:
    TStopsForward(const std::uint64_t* words, int count) noexcept
        : FWords(words), FLast((count - 1) / kWordBits), FCount(count), FBits(words[0]) {}

    // The next set bit, else count.
    int Next() noexcept {
        while (FBits == 0) {
            if (FWord == FLast) return FCount;
            FBits = FWords[++FWord];
        }
        const int k = FWord * kWordBits + std::countr_zero(FBits);
        FBits &= FBits - 1;
        return k;
    }

  private:
    const std::uint64_t* FWords;
    int FWord = 0;
    int FLast;
    int FCount;
    std::uint64_t FBits;
};

// The set bits of the reversed masks of count values, from the last value on.
class TStopsBackward {
  public:
    TStopsBackward(const std::uint64_t* words, int count) noexcept
        : FWords(words), FWord((count - 1) / kWordBits), FBits(words[FWord]) {}

    // The next set bit, else -1.
    int Next() noexcept {
        while (FBits == 0) {
            if (FWord == 0) return -1;
            FBits = FWords[--FWord];
        }
        const int k = FWord * kWordBits + kWordBits - 1 - std::countr_zero(FBits);
        FBits &= FBits - 1;
        return k;
    }

  private:
    const std::uint64_t* FWords;
    int FWord;
    std::uint64_t FBits;
};

}  // namespace

void TCellValueQuickSort::Sort(double* values, std::uint32_t* columns, int count, int limit) {
    if (count <= 0) return;
    FValues = values;
    FColumns = columns;
    const auto words = static_cast<std::size_t>((count + kWordBits - 1) / kWordBits);
    if (FStopsLeft.size() < words) {
        FStopsLeft.resize(words);
        FStopsRight.resize(words);
    }
    SortRange(0, count - 1, limit);
}

// ListQuickSort's loop: recurse into the left part, loop on the right part.
void TCellValueQuickSort::SortRange(int l, int r, int limit) {
    TCut cut;
    do {
        if (l >= limit) return;
        cut = r - l + 1 < kStopsFrom ? PartitionScalar(l, r) : PartitionByStops(l, r);
        if (l < cut.J) SortRange(l, cut.J, limit);
        l = cut.I;
    } while (cut.I < r);
}

TCellValueQuickSort::TCut TCellValueQuickSort::PartitionScalar(int l, int r) noexcept {
    int i = l;
    int j = r;
    const double pivot = FValues[(l + r) / 2];
    do {
        while (Above(FValues[i], pivot)) ++i;
        while (Below(FValues[j], pivot)) --j;
        if (i <= j) {
            std::swap(FValues[i], FValues[j]);
            std::swap(FColumns[i], FColumns[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

// The scans of a pass move only through values no exchange has touched yet: after exchanging at
// a < b, the values between them are untouched, and the one at b, from a, stops the scan from
// the left, the one at a, from b, the scan from the right. So the k-th exchange is of the k-th
// stop from the left and the k-th stop from the right of the range's classes as they were
// before the pass, as long as the first lies before the second; the first scans end at the
// latest at the pivot's own place. The classes are thus computed once a pass, and the scans
// only walk through their set bits.
TCellValueQuickSort::TCut TCellValueQuickSort::PartitionByStops(int l, int r) noexcept {
    const double pivot = FValues[(l + r) / 2];
    double* values = FValues + l;
    std::uint32_t* columns = FColumns + l;
    const int count = r - l + 1;
    for (int w = 0; w * kWordBits < count; ++w) {
        const TStops stops =
            Classify(values + w * kWordBits, std::min(kWordBits, count - w * kWordBits), pivot);
        FStopsLeft[static_cast<std::size_t>(w)] = stops.Left;
        FStopsRight[static_cast<std::size_t>(w)] = stops.Right;
    }
    TStopsForward fromLeft(FStopsLeft.data(), count);
    TStopsBackward fromRight(FStopsRight.data(), count);
    int i = fromLeft.Next();
    int j = fromRight.Next();
    int lastI = i;
    int lastJ = j;
    while (i < j) {
        std::swap(values[i], values[j]);
        std::swap(columns[i], columns[j]);
        lastI = i;
        lastJ = j;
        i = fromLeft.Next();
        j = fromRight.Next();
    }
    // An exchange in place ends the pass at once.
    if (i == j) return {l + i + 1, l + j - 1};
    // Else the scans have crossed after an exchange (the first scans meet at the pivot at the
    // latest), and they stop at the last exchanged places at the latest.
    return {l + std::min(i, lastJ), l + std::max(j, lastI)};
}

}  // namespace orbitrelle
