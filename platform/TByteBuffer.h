#pragma once

#include <cstddef>
#include <string_view>

namespace orbitrelle {

// A growable byte buffer whose bytes are not zeroed before they are written. A small one lives
// in malloc'd memory; from a few megabytes on it has a mapping of its own, in huge pages, that
// grows without copying its bytes.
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
    void Release() noexcept;

    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    bool FMapped = false;
};

}  // namespace orbitrelle
