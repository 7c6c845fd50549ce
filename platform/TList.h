#pragma once

#include <cstddef>
#include <vector>

#include "platform/Exceptions.h"

namespace orbitrelle {

// A list of pointers that does not own them. An index outside 0 .. Count() - 1 raises
// EListError carrying the index.
template <typename T>
class TList {
  public:
    using TCompare = int (*)(const T*, const T*);

    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    T* Get(int index) const { return FItems[Checked(index)]; }
    T* operator[](int index) const { return Get(index); }
    void Put(int index, T* item) { FItems[Checked(index)] = item; }
    int Add(T* item) {
        FItems.push_back(item);
        return Count() - 1;
    }
    void Delete(int index) { FItems.erase(FItems.begin() + Checked(index)); }
    void Clear() noexcept { FItems.clear(); }
    void Reserve(int count) { FItems.reserve(static_cast<std::size_t>(count)); }

    // The in-place quicksort of the platform list, step for step, so that items comparing equal
    // leave it in the same order: pivot the middle item, scan from both ends, exchange, recurse
    // into the left part and loop on the right part.
    void Sort(TCompare compare) {
        if (!FItems.empty()) QuickSort(compare, 0, Count() - 1, Count());
    }

    // Sort's result at positions 0 .. last, with positions after last in some order of the
    // remaining items: ranges lying wholly after last are not sorted. Since the sort only ever
    // permutes within the range it works on, positions 0 .. last end exactly as with Sort.
    void SortPrefix(TCompare compare, int last) {
        if (!FItems.empty() && last >= 0) QuickSort(compare, 0, Count() - 1, last + 1);
    }

  private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return static_cast<std::size_t>(index);
    }

    // Sorts l .. r, skipping every range that starts at or after limit.
    void QuickSort(TCompare compare, int l, int r, int limit) {
        T** items = FItems.data();
        int i;
        do {
            if (l >= limit) return;
            i = l;
            int j = r;
            T* pivot = items[(l + r) / 2];
            do {
                while (compare(items[i], pivot) < 0) ++i;
                while (compare(items[j], pivot) > 0) --j;
                if (i <= j) {
                    T* t = items[i];
                    items[i] = items[j];
                    items[j] = t;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j) QuickSort(compare, l, j, limit);
            l = i;
        } while (i < r);
    }

    std::vector<T*> FItems;
};

}  // namespace orbitrelle
