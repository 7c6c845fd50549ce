#include "python/module/PythonError.h"

namespace orbitrelle::python {

namespace py = pybind11;

void SetPythonError(PyObject* type, const std::string& text) {
    // PyErr_SetString would stop at a NUL byte.
    const py::object message = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace"));
    PyErr_SetObject(type, message.ptr());
}

}  // namespace orbitrelle::python
