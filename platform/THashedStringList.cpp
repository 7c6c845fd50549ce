/*
 * Looks names up without regard to ASCII case through an open-addressing table of list indices,
 * brought up to date only when IndexOf runs. Changed forces a full rebuild, while entries added at
 * the end are inserted from FIndexed on.
 */
#include "platform/THashedStringList.h"

#include "platform/AsciiCase.h"
#include "platform/TextHash.h"

namespace orbitrelle {

int THashedStringList::IndexOf(std::string_view name) const {
    // A table without slots also lands here, as 0 >= 0. Staying under half full guarantees the
    // free slot that ends each probe.
    if (FStale || 2 * static_cast<std::size_t>(Count()) >= FSlots.size()) {
        Rebuild();
    } else {
        while (FIndexed < Count()) Insert(FIndexed++);
    }
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = TextHashUpper(name) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = FSlots[slot];
        if (index < 0) return -1;
        if (SameTextAscii(Get(index), name)) return index;
    }
}

void THashedStringList::Changed() { FStale = true; }

void THashedStringList::Rebuild() const {
    // A power of two, so that size - 1 works as a mask; 5 names get 32 slots.
    std::size_t capacity = 16;
    while (capacity < 4 * static_cast<std::size_t>(Count())) capacity *= 2;
    FSlots.assign(capacity, -1);
    for (int i = 0; i < Count(); ++i) Insert(i);
    FIndexed = Count();
    FStale = false;
}

// A name standing twice keeps the later index, so lookups give the highest one.
void THashedStringList::Insert(int index) const {
    const std::string_view name = Get(index);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = TextHashUpper(name) & mask;; slot = (slot + 1) & mask) {
        std::int32_t& entry = FSlots[slot];
        if (entry < 0 || SameTextAscii(Get(entry), name)) {
            entry = index;
            return;
        }
    }
}

}  // namespace orbitrelle
