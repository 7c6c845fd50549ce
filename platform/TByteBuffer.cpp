#include "platform/TByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace orbitrelle {

TByteBuffer::~TByteBuffer() { std::free(FData); }

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    if (this != &other) {
        std::free(FData);
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
}

void TByteBuffer::Reserve(std::size_t capacity) {
    if (capacity <= FCapacity) return;
    void* grown = std::realloc(FData, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    FData = static_cast<char*>(grown);
    FCapacity = capacity;
}

void TByteBuffer::Append(std::string_view bytes) {
    if (FSize + bytes.size() > FCapacity) {
        std::size_t capacity = FCapacity < 64 ? 64 : FCapacity;
        while (capacity < FSize + bytes.size()) capacity *= 2;
        Reserve(capacity);
    }
    if (!bytes.empty()) std::memcpy(FData + FSize, bytes.data(), bytes.size());
    FSize += bytes.size();
}

}  // namespace orbitrelle
