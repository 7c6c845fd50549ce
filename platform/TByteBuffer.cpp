/*
 * Keeps one growable block of bytes, on the heap while small and in an anonymous mapping from 4
 * MiB on. Append picks a doubled capacity and leaves the kind of memory to Reserve, which takes a
 * block from heap to mapping but never back. FMapped records the kind and decides how the block is
 * released, so a move carries it along with the pointer.
 */
#include "platform/TByteBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace orbitrelle {

namespace {

// From here on a buffer has a mapping of its own.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
constexpr std::size_t kPage = 4096;

// Rounds up to whole pages: 4096 stays 4096, 4097 gives 8192.
std::size_t PageRounded(std::size_t size) { return (size + kPage - 1) / kPage * kPage; }

}  // namespace

TByteBuffer::~TByteBuffer() { Release(); }

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FMapped(std::exchange(other.FMapped, false)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    // Without this test a self-move would free the block and then keep the pointer to it.
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
        FMapped = std::exchange(other.FMapped, false);
    }
    return *this;
}

void TByteBuffer::Release() noexcept {
    if (FMapped)
        munmap(FData, FCapacity);
    else
        std::free(FData);
}

void TByteBuffer::Reserve(std::size_t capacity) {
    if (capacity <= FCapacity) return;
    // A mapped block cannot get here: its capacity is at least 4 MiB and the request is larger
    // still, so realloc never sees mapped memory.
    if (capacity < kMappedFrom) {
        void* grown = std::realloc(FData, capacity);
        if (grown == nullptr) throw std::bad_alloc();
        FData = static_cast<char*>(grown);
        FCapacity = capacity;
        return;
    }
    // A mapping of its own grows in place or moves its pages without copying them (mremap),
    // and in huge pages faults in a few hundred pages where small ones would be thousands.
    const std::size_t bytes = PageRounded(capacity);
    void* grown = nullptr;
    if (FMapped) {
        grown = mremap(FData, FCapacity, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) throw std::bad_alloc();
    } else {
        grown = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) throw std::bad_alloc();
        madvise(grown, bytes, MADV_HUGEPAGE);
        if (FSize > 0) std::memcpy(grown, FData, FSize);
        std::free(FData);
        FMapped = true;
    }
    FData = static_cast<char*>(grown);
    FCapacity = bytes;
}

void TByteBuffer::Append(std::string_view bytes) {
    if (FSize + bytes.size() > FCapacity) {
        // Starting empty, 100 bytes try 64 and settle at 128.
        std::size_t capacity = FCapacity < 64 ? 64 : FCapacity;
        while (capacity < FSize + bytes.size()) capacity *= 2;
        Reserve(capacity);
    }
    // An empty view may hold a null pointer, which memcpy does not accept.
    if (!bytes.empty()) std::memcpy(FData + FSize, bytes.data(), bytes.size());
    FSize += bytes.size();
}

}  // namespace orbitrelle
