#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orbitrelle {

// Ids (byte strings, compared exactly as written) numbered 0, 1, .. in the order they were
// added, with a hash index from id to number (TextHash, which no id can steer). All ids live in one
// buffer: a list costs the bytes of its ids plus some 16 bytes an id. Views handed out stay valid
// until the next Add.
class TIdList {
  public:
    TIdList() = default;
    TIdList(TIdList&&) noexcept = default;
    TIdList& operator=(TIdList&&) noexcept = default;
    TIdList(const TIdList&) = delete;
    TIdList& operator=(const TIdList&) = delete;

    int Count() const noexcept { return static_cast<int>(FEnds.size()); }
    // REQUIRES: 0 <= index < Count().
    std::string_view operator[](int index) const noexcept;

    // The number of id, or -1 when the list does not hold it.
    int Find(std::string_view id) const noexcept;
    // The number of id, added at the end when the list does not hold it yet.
    int Add(std::string_view id);
    // Room for ids more ids of bytes more bytes, so that adding them moves nothing.
    void Reserve(std::size_t ids, std::size_t bytes);
    // Adds id, which the list does not hold, at the end, its TextHash already known: for
    // readers that tell their ids apart on their own, side by side. Returns its number.
    // REQUIRES: hash == TextHash(id); Find(id) == -1.
    int AddNew(std::string_view id, std::uint64_t hash);

  private:
    std::size_t Slot(std::string_view id, std::size_t hash) const noexcept;
    void Grow(std::size_t slots);

    std::vector<char> FBytes;
    std::vector<std::size_t> FEnds;    // id k is FBytes[FEnds[k - 1] .. FEnds[k])
    std::vector<std::int32_t> FSlots;  // open addressing over numbers; -1 marks a free slot
};

}  // namespace orbitrelle
