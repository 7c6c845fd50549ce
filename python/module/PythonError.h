#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace orbitrelle::python {

// Sets Python's error of type with text as its message, whole: a NUL byte does not end it, and
// bytes that are not UTF-8 are replaced.
void SetPythonError(PyObject* type, const std::string& text);

}  // namespace orbitrelle::python
