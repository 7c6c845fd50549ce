#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sims/TRatings.h"

namespace orbitrelle::python {

using TDoubles = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;
using TIndices = pybind11::array_t<int, pybind11::array::c_style | pybind11::array::forcecast>;

// The ratings and their names, as the similarity program holds them.
class TPyRatings {
  public:
    // Rating k: user userOf[k] gives item itemOf[k] the value values[k] (indices into the
    // names). Raises ValueError when the columns differ in length or an index lies outside the
    // names, the system's errors of TRatings otherwise; progress as TReleasedRun takes it.
    TPyRatings(const std::vector<std::string>& users, const std::vector<std::string>& items,
               const TIndices& userOf, const TIndices& itemOf, const TDoubles& values,
               pybind11::object progress);

    // The ratings of the file at path as orbitrelle-sims reads it: a rating list, or with
    // matrix the users x items matrix; its errors name the file as the program does.
    static TPyRatings FromFile(const std::string& path, bool matrix, pybind11::object progress);

    const TRatings& Ratings() const noexcept { return *FRatings; }
    std::vector<std::string> Users() const;
    std::vector<std::string> Items() const;
    std::size_t Count() const noexcept {
        return static_cast<std::size_t>(FRatings->ByUser().nonZeros());
    }

    // (users, items, user_of, item_of, values), from which the constructor makes the same
    // ratings again: what pickling keeps. The ratings by user, each user's by item.
    pybind11::tuple State() const;
    static TPyRatings FromState(const pybind11::tuple& state);

  private:
    explicit TPyRatings(std::unique_ptr<TRatings> ratings) noexcept
        : FRatings(std::move(ratings)) {}

    std::unique_ptr<TRatings> FRatings;
};

}  // namespace orbitrelle::python
