#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <string>

#include "platform/Exceptions.h"
#include "program/ProgramRun.h"
#include "python/module/PythonError.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"

namespace orbitrelle::python {

namespace py = pybind11;

void BindErrors(py::module_& module) {
    (void)module;
    // Errors of the system as the programs word them after "Error: ". pybind11's own exceptions
    // pass on to its translator.
    py::register_local_exception_translator([](std::exception_ptr raised) {
        try {
            std::rethrow_exception(raised);
        } catch (const TStopped&) {
            // Python's signal handler has set KeyboardInterrupt already when it asked the stop.
            if (PyErr_Occurred() == nullptr) PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (const EOutOfMemory& error) {
            SetPythonError(PyExc_MemoryError, DescribeError(error));
        } catch (const EFOpenError& error) {
            SetPythonError(PyExc_OSError, DescribeError(error));
        } catch (const EFCreateError& error) {
            SetPythonError(PyExc_OSError, DescribeError(error));
        } catch (const Exception& error) {
            SetPythonError(PyExc_ValueError, DescribeError(error));
        } catch (const std::bad_alloc&) {
            SetPythonError(PyExc_MemoryError, "out of memory");
        } catch (const py::builtin_exception&) {
            throw;
        } catch (const std::exception& error) {
            SetPythonError(PyExc_RuntimeError, std::string("internal error: ") + error.what());
        }
    });
}

}  // namespace orbitrelle::python
