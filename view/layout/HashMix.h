#pragma once

#include <cstdint>

namespace orbitrelle {

// splitmix64's finaliser: a well-mixed 64-bit hash of x, for choices that must look random yet
// be the same in every run (samples of edges, visiting orders, starting places).
constexpr std::uint64_t HashMix(std::uint64_t x) noexcept {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

}  // namespace orbitrelle
