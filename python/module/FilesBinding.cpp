#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "program/ProgramRun.h"
#include "python/module/PythonError.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

// Writes the bytes as the file's new content, all or nothing; a run interrupted leaves what
// stood there.
void WriteFile(const std::string& path, const py::bytes& content) {
    // As Python's open(): the system would end the name at the NUL.
    if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    const std::string_view bytes = content;
    std::unique_ptr<TFileWriter> writer;
    TReleasedRun run{py::none()};
    // Written in pieces so that Ctrl-C answers; named only once no signal came.
    constexpr std::size_t kPiece = std::size_t{8} << 20;
    run.Run([&] {
        writer = std::make_unique<TFileWriter>(path);
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            run.StopIfAsked();
            writer->Write(bytes.substr(at, kPiece));
        }
        writer->Finish();
    });
    try {
        writer->Commit();
    } catch (const Exception& error) {
        SetPythonError(PyExc_OSError, DescribeError(error));
        throw py::error_already_set();
    }
}

}  // namespace

void BindFiles(py::module_& module) {
    module.def("write_file", &WriteFile, py::arg("path"), py::arg("content"));
}

}  // namespace orbitrelle::python
