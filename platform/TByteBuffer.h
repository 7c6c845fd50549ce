#pragma once

#include <cstddef>
#include <string_view>

namespace orbitrelle {

// A growable byte buffer in malloc'd memory. It grows with realloc, which moves the pages of a
// buffer of many megabytes instead of copying them into fresh memory, and its bytes are not
// zeroed before they are written.
class TByteBuffer {
  public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(TByteBuffer&& other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& other) noexcept;
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;

    char* Data() noexcept { return FData; }
    const char* Data() const noexcept { return FData; }
    std::size_t Size() const noexcept { return FSize; }
    std::size_t Capacity() const noexcept { return FCapacity; }
    std::string_view View() const noexcept { return {FData, FSize}; }

    // Raises std::bad_alloc; the content is kept.
    void Reserve(std::size_t capacity);
    // Appends bytes that do not lie in this buffer.
    void Append(std::string_view bytes);
    // Sets the size; bytes beyond the former size are not initialised. REQUIRES: size <=
    // Capacity().
    void SetSize(std::size_t size) noexcept { FSize = size; }
    void Clear() noexcept { FSize = 0; }

  private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

}  // namespace orbitrelle
