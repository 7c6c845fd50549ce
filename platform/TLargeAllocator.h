#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/LargeMemory.h"

namespace orbitrelle {

// The allocator of vectors of many megabytes that are filled side by side: memory from
// AllocateLarge (huge pages from 2 MB on), and elements that resize() default-initialises, so
// numbers are left unset. A plain vector zeroes the whole array on one thread before the threads
// write it, which at a few hundred megabytes costs more than the parallel filling itself.
// Users of such a vector must write every element that resize() adds before reading it.
template <typename T>
struct TLargeAllocator {
    using value_type = T;

    TLargeAllocator() noexcept = default;
    template <typename U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return reinterpret_cast<T*>(AllocateLarge(count * sizeof(T)).release());
    }
    void deallocate(T* data, std::size_t) noexcept { std::free(data); }

    // Default-initialisation: a placement new without parentheses, as no standard helper
    // offers it.
    template <typename U>
    void construct(U* at) noexcept(noexcept(U())) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        std::construct_at(at, std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const TLargeAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using TLargeVector = std::vector<T, TLargeAllocator<T>>;

}  // namespace orbitrelle
