#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"

namespace orbitrelle {

// A list that owns its elements: an element is freed when it is deleted, replaced or cleared,
// and all of them when the list is destroyed. An index outside the list raises EListError.
template <typename T>
class TObjectList {
  public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    T* Get(int index) const { return FItems[Checked(index)].get(); }
    T* operator[](int index) const { return Get(index); }
    void Put(int index, std::unique_ptr<T> item) { FItems[Checked(index)] = std::move(item); }
    int Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return Count() - 1;
    }
    void Delete(int index) {
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
    }
    void Clear() noexcept { FItems.clear(); }
    void Reserve(int count) { FItems.reserve(static_cast<std::size_t>(count)); }

    // Removes every element whose flag is set, keeping the order of the others, in one pass.
    // REQUIRES: remove.size() == Count().
    void DeleteFlagged(const std::vector<bool>& remove) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < FItems.size(); ++k)
            if (!remove[k]) FItems[kept++] = std::move(FItems[k]);
        FItems.resize(kept);
    }

  private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return static_cast<std::size_t>(index);
    }

    std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace orbitrelle
