#pragma once

#include <pybind11/pybind11.h>

namespace orbitrelle::python {

// The module's parts, one a topic, each adding its classes and functions to the module. A part
// may use the classes of the parts before it in this order, which Module.cpp keeps.

// The translation of the system's errors to Python's exceptions.
void BindErrors(pybind11::module_& module);
// Ratings and their reading from columns.
void BindRatings(pybind11::module_& module);
// Similarity matrices and top lists of ratings.
void BindSimilarities(pybind11::module_& module);
// Graph documents of ratings and similarities, or of lists.
void BindDocuments(pybind11::module_& module);
// A document grouped and laid out as the viewer draws it, its page and pictures.
void BindView(pybind11::module_& module);
// Files written all or nothing.
void BindFiles(pybind11::module_& module);

}  // namespace orbitrelle::python
