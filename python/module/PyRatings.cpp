/*
 * Builds the ratings object that Python holds, from columns, from a file or from a pickled state,
 * and gives its content back as names and arrays. Columns are checked under the interpreter lock
 * and passed on as spans, so the worker of TReleasedRun reads plain memory. State and FromState
 * are a pair: the tuple one makes is what the other takes apart.
 */
#include "python/module/PyRatings.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TStringList.h"
#include "program/ProgramRun.h"
#include "python/module/ReleasedRun.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

std::vector<std::string> NamesOf(const TStringList& list) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(list.Count()));
    for (int k = 0; k < list.Count(); ++k) names.emplace_back(list[k]);
    return names;
}

}  // namespace

TPyRatings::TPyRatings(const std::vector<std::string>& users, const std::vector<std::string>& items,
                       const TIndices& userOf, const TIndices& itemOf, const TDoubles& values,
                       py::object progress) {
    const auto count = static_cast<std::size_t>(values.size());
    if (userOf.ndim() != 1 || itemOf.ndim() != 1 || values.ndim() != 1)
        throw py::value_error("the user, item and value columns are not one-dimensional");
    // Compared before the spans are made, since all three spans take their length from the values.
    if (static_cast<std::size_t>(userOf.size()) != count ||
        static_cast<std::size_t>(itemOf.size()) != count)
        throw py::value_error("the user, item and value columns differ in length");
    const std::span<const int> userSpan(userOf.data(), count);
    const std::span<const int> itemSpan(itemOf.data(), count);
    const std::span<const double> valueSpan(values.data(), count);
    // Unlike the codes of lists, a negative code is refused here: with 3 names only 0, 1 and 2
    // pass.
    const auto within = [](std::span<const int> indices, std::size_t size) {
        return std::all_of(indices.begin(), indices.end(),
                           [size](int k) { return k >= 0 && static_cast<std::size_t>(k) < size; });
    };
    if (!within(userSpan, users.size()) || !within(itemSpan, items.size()))
        throw py::value_error("a user or item code lies outside the names");
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        FRatings = InStep("", "out of memory while loading the ratings", [&] {
            // Made completely before it is assigned, so a failure or a stop leaves FRatings null,
            // and the exception keeps the object from coming into being.
            return std::make_unique<TRatings>(users, items, userSpan, itemSpan, valueSpan);
        });
    });
}

TPyRatings TPyRatings::FromFile(const std::string& path, bool matrix, py::object progress) {
    if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    std::unique_ptr<TRatings> ratings;
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        ratings = InStep(path, "out of memory while loading " + Quoted(path), [&] {
            if (!matrix) {
                // The buffer has to live until the list has been read from its view and the
                // ratings have been made of the list; both happen within the return statement.
                const TByteBuffer bytes = ReadWholeFile(path);
                return std::make_unique<TRatings>(TRatingList(bytes.View(), path));
            }
            TStringList lines;
            lines.LoadFromFile(path);
            return std::make_unique<TRatings>(lines);
        });
    });
    // Reached only when the run succeeded, so the pointer handed to the private constructor is
    // set.
    return TPyRatings(std::move(ratings));
}

std::vector<std::string> TPyRatings::Users() const { return NamesOf(FRatings->Users()); }
std::vector<std::string> TPyRatings::Items() const { return NamesOf(FRatings->Items()); }

py::tuple TPyRatings::State() const {
    const TSparseMatrix& byUser = FRatings->ByUser();
    const auto count = static_cast<py::ssize_t>(byUser.nonZeros());
    py::array_t<std::int32_t> userOf(count), itemOf(count);
    py::array_t<double> values(count);
    std::int32_t* user = userOf.mutable_data();
    std::int32_t* item = itemOf.mutable_data();
    double* value = values.mutable_data();
    // Walks user by user and fills the three arrays in step; they have room for exactly the stored
    // entries. If user 0 rated items 1 and 3 and user 1 rated item 0, user_of is 0, 0, 1 and
    // item_of is 1, 3, 0.
    for (int u = 0; u < byUser.outerSize(); ++u) {
        for (TSparseMatrix::InnerIterator it(byUser, u); it; ++it) {
            *user++ = u;
            *item++ = it.index();
            *value++ = it.value();
        }
    }
    return py::make_tuple(Users(), Items(), userOf, itemOf, values);
}

// Goes through the public constructor, so a state with codes outside its names or columns of
// unequal length is refused like any other input.
TPyRatings TPyRatings::FromState(const py::tuple& state) {
    if (state.size() != 5) throw py::value_error("the state of Ratings holds 5 parts");
    return TPyRatings(state[0].cast<std::vector<std::string>>(),
                      state[1].cast<std::vector<std::string>>(), state[2].cast<TIndices>(),
                      state[3].cast<TIndices>(), state[4].cast<TDoubles>(), py::none());
}

}  // namespace orbitrelle::python
