#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/Exceptions.h"

namespace orbitrelle {

// A resizable array of doubles. Every element access checks its index: one outside
// 0 .. Length() - 1 raises DynArrayOutOfRange with the index and the length.
class TValueArray {
  public:
    TValueArray() = default;
    TValueArray(std::initializer_list<double> values) : FValues(values) {}

    int Length() const noexcept { return static_cast<int>(FValues.size()); }
    // Lengthens or shortens; earlier elements keep their places and values, new ones are 0.
    void SetLength(int length) {
        FValues.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    }

    double& operator[](int index) { return FValues[Checked(index)]; }
    double operator[](int index) const { return FValues[Checked(index)]; }

    const std::vector<double>& Values() const noexcept { return FValues; }

  private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Length()) throw DynArrayOutOfRange(index, Length());
        return static_cast<std::size_t>(index);
    }

    std::vector<double> FValues;
};

}  // namespace orbitrelle
