/*
 * Defines the extension module _orbitrelle: sets its description and version, then lets each Bind
 * function register its own part on it.
 */
#include <pybind11/pybind11.h>

#include "python/module/Topics.h"

PYBIND11_MODULE(_orbitrelle, module) {
    using namespace orbitrelle::python;
    module.doc() = "The libraries of the Orbitrelle programs; the orbitrelle package wraps them.";
    module.attr("__version__") = ORBITRELLE_VERSION;
    BindErrors(module);
    BindRatings(module);
    BindSimilarities(module);
    BindDocuments(module);
    BindView(module);
    BindFiles(module);
    BindBlocks(module);
}
