#pragma once

#include <cstddef>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ListQuickSort.h"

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
    void Delete(int index) {
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
    }
    void Clear() noexcept { FItems.clear(); }
    void Reserve(int count) { FItems.reserve(static_cast<std::size_t>(count)); }

    // The platform list's quicksort (ListQuickSort.h): items comparing equal leave it in the
    // order its steps give.
    void Sort(TCompare compare) {
        if (!FItems.empty()) ListQuickSort(FItems.data(), 0, Count() - 1, Count(), compare);
    }

    // Sort's result at positions 0 .. last, with positions after last in some order of the
    // remaining items: ranges lying wholly after last are not sorted.
    void SortPrefix(TCompare compare, int last) {
        if (!FItems.empty() && last >= 0)
            ListQuickSort(FItems.data(), 0, Count() - 1, last + 1, compare);
    }

  private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return static_cast<std::size_t>(index);
    }

    std::vector<T*> FItems;
};

}  // namespace orbitrelle
