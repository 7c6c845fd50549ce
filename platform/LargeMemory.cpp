/*
 * Serves small requests from malloc and larger ones in whole, aligned huge pages; free() releases
 * both kinds.
 */
#include "platform/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace orbitrelle {

namespace {
constexpr std::size_t kHugePage = std::size_t{1} << 21;
}

TLargeMemory AllocateLarge(std::size_t size) {
    if (size < kHugePage) {  // small tables stay small
        // malloc(0) may return null, which would pass for a failure here.
        void* memory = std::malloc(size == 0 ? 1 : size);
        if (memory == nullptr) throw std::bad_alloc();
        return TLargeMemory(static_cast<std::byte*>(memory));
    }
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    AdviseHugePages(memory, rounded);
    return TLargeMemory(static_cast<std::byte*>(memory));
}

void AdviseHugePages(void* data, std::size_t size) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inward, so that memory outside the range gets no advice: for 1 MB to 5 MB only 2 MB
    // to 4 MB is advised.
    const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (begin + size) / kHugePage * kHugePage;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace orbitrelle
