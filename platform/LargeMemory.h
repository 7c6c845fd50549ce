#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace orbitrelle {

// Memory for arrays of many megabytes, in huge pages where the system offers them: touching a
// gigabyte of fresh memory then costs a few hundred page faults instead of a quarter million.
struct TLargeMemoryFree {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using TLargeMemory = std::unique_ptr<std::byte[], TLargeMemoryFree>;

// At least size bytes, aligned for any object, untouched; in huge pages from 2 MB on. Raises
// std::bad_alloc.
TLargeMemory AllocateLarge(std::size_t size);

// Asks for huge pages on the whole 2 MB pages inside [data, data + size), before they are
// touched. Only a hint: nothing changes where the system has none.
void AdviseHugePages(void* data, std::size_t size) noexcept;

}  // namespace orbitrelle
