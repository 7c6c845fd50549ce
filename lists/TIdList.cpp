/*
 * Numbers byte strings in the order they come, through a hash table with linear probing whose
 * slots hold numbers, the bytes staying in one buffer. Adding first makes sure that the table
 * stays at most half full: a free slot is then left to end each probe.
 */
#include "lists/TIdList.h"

#include "platform/TextHash.h"

namespace orbitrelle {

std::string_view TIdList::operator[](int index) const noexcept {
    const auto k = static_cast<std::size_t>(index);
    const std::size_t begin = k == 0 ? 0 : FEnds[k - 1];
    return {FBytes.data() + begin, FEnds[k] - begin};
}

// The mask works because the slot count is a power of two, 64 doubled as needed: with 64 slots,
// hash 130 starts at slot 2. The table must not be empty.
std::size_t TIdList::Slot(std::string_view id, std::size_t hash) const noexcept {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = FSlots[slot];
        if (index < 0 || (*this)[index] == id) return slot;
    }
}

int TIdList::Find(std::string_view id) const noexcept {
    if (FSlots.empty()) return -1;
    return FSlots[Slot(id, TextHash(id))];
}

int TIdList::Add(std::string_view id) {
    // Grows before the slot is looked up, since growing moves the slots; the 33rd id takes 64
    // slots to 128.
    if (2 * (FEnds.size() + 1) > FSlots.size()) Grow(FSlots.empty() ? 64 : 2 * FSlots.size());
    const std::size_t slot = Slot(id, TextHash(id));
    if (FSlots[slot] >= 0) return FSlots[slot];
    FBytes.insert(FBytes.end(), id.begin(), id.end());
    FEnds.push_back(FBytes.size());
    FSlots[slot] = Count() - 1;
    return Count() - 1;
}

void TIdList::Reserve(std::size_t ids, std::size_t bytes) {
    FBytes.reserve(FBytes.size() + bytes);
    FEnds.reserve(FEnds.size() + ids);
    std::size_t slots = FSlots.empty() ? 64 : FSlots.size();
    while (2 * (FEnds.size() + ids) > slots) slots *= 2;
    if (slots > FSlots.size()) Grow(slots);
}

int TIdList::AddNew(std::string_view id, std::uint64_t hash) {
    if (2 * (FEnds.size() + 1) > FSlots.size()) Grow(FSlots.empty() ? 64 : 2 * FSlots.size());
    const std::size_t mask = FSlots.size() - 1;
    // No ids are compared here, so one already held would get a second number.
    std::size_t slot = hash & mask;
    while (FSlots[slot] >= 0) slot = (slot + 1) & mask;
    FBytes.insert(FBytes.end(), id.begin(), id.end());
    FEnds.push_back(FBytes.size());
    FSlots[slot] = Count() - 1;
    return Count() - 1;
}

void TIdList::Grow(std::size_t slots) {
    FSlots.assign(slots, -1);
    for (int k = 0; k < Count(); ++k) FSlots[Slot((*this)[k], TextHash((*this)[k]))] = k;
}

}  // namespace orbitrelle
