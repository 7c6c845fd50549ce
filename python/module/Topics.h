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
// The pieces of the top lists that a cluster's tasks run apart, each on a part of the ratings:
// a part of a rating list read, two blocks of entities taken against each other, the merge of
// their lists and both files written. The work runs on the calling thread alone, without
// Python's lock, since a worker's threads run its tasks side by side.
void BindBlocks(pybind11::module_& module);

}  // namespace orbitrelle::python
