/*
 * Binds the Ratings class and the function parse_numbers for Python. Ratings forwards to
 * TPyRatings, while parse_numbers turns text fields into an array of doubles that can serve as its
 * values column.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "python/module/PyRatings.h"
#include "python/module/Topics.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

// The values of text fields read as the programs read numbers (the locale's decimal
// separator); an empty field or one that is not a number raises the programs' message.
// firstRow: the row of fields[0] in messages.
TDoubles ParseNumbers(const std::vector<std::string>& fields, const std::string& column,
                      std::size_t firstRow) {
    TDoubles result(static_cast<py::ssize_t>(fields.size()));
    double* out = result.mutable_data();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The try block is inside the loop so that the message can name the row. The first bad
        // field ends the parsing, and no partial array is returned. With firstRow 2, a fault in
        // fields[3] is reported as row 5.
        try {
            out[k] = StrToFloat(fields[k]);
        } catch (const Exception& error) {
            throw py::value_error("column " + Quoted(column) + ", row " +
                                  std::to_string(k + firstRow) + ": " + error.what());
        }
    }
    return result;
}

}  // namespace

void BindRatings(py::module_& module) {
    // The properties users and items build a new list at each access, so changing that list in
    // Python does not change the ratings. Pickling keeps the tuple of State and restores through
    // FromState.
    py::class_<TPyRatings>(module, "Ratings")
        .def(py::init<const std::vector<std::string>&, const std::vector<std::string>&,
                      const TIndices&, const TIndices&, const TDoubles&, py::object>(),
             py::arg("users"), py::arg("items"), py::arg("user_of"), py::arg("item_of"),
             py::arg("values"), py::arg("progress") = py::none())
        .def_static("from_file", &TPyRatings::FromFile, py::arg("path"), py::arg("matrix"),
                    py::arg("progress") = py::none())
        .def_property_readonly("users", &TPyRatings::Users)
        .def_property_readonly("items", &TPyRatings::Items)
        .def("__len__", &TPyRatings::Count)
        .def(py::pickle([](const TPyRatings& ratings) { return ratings.State(); },
                        [](const py::tuple& state) { return TPyRatings::FromState(state); }));
    module.def("parse_numbers", &ParseNumbers, py::arg("fields"), py::arg("column"),
               py::arg("first_row") = 1);
}

}  // namespace orbitrelle::python
