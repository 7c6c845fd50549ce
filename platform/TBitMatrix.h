#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbitrelle {

// An n x n matrix of flags, one bit each, all clear at first. Rows of different threads may be
// set side by side: each row has words of its own.
class TBitMatrix {
  public:
    explicit TBitMatrix(std::size_t n) : FWords((n + 63) / 64), FBits(n * FWords, 0) {}

    bool Test(std::size_t i, std::size_t j) const noexcept {
        return (FBits[i * FWords + j / 64] >> (j % 64)) & 1;
    }
    void Set(std::size_t i, std::size_t j) noexcept {
        FBits[i * FWords + j / 64] |= std::uint64_t{1} << (j % 64);
    }
    // Calls visit(j) for the flags (i, j) that are set, j ascending.
    template <typename Visit>
    void ForEachSet(std::size_t i, Visit&& visit) const {
        const std::uint64_t* words = FBits.data() + i * FWords;
        for (std::size_t w = 0; w < FWords; ++w) {
            for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }

  private:
    std::size_t FWords;
    std::vector<std::uint64_t> FBits;
};

}  // namespace orbitrelle
