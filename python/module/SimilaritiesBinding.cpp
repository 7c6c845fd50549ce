/*
 * Gives Python the similarities of users or items, either as a full square matrix or as lists of
 * the strongest neighbours. Both entry points check their arguments while they hold Python's lock,
 * then hand the computation to TReleasedRun, whose thread runs without the lock and so must touch
 * no Python object. The matrix is written straight into the NumPy buffer, allocated beforehand.
 * The top lists are gathered in C++ memory and copied into arrays once the run has returned and
 * the lock is held again.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "program/ProgramRun.h"
#include "python/module/PyRatings.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"
#include "sims/TSimilarityRows.h"
#include "sims/TopNeighbours.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

constexpr int kBlockRows = TSimilarityRows::kBlockRows;

// Compares the text with UndefinedName of each value, so the accepted words come from there; the
// words in the error message are written out by hand and have to be kept in step.
TUndefined UndefinedOf(const std::string& name) {
    for (const TUndefined undefined : {TUndefined::Zero, TUndefined::Empty}) {
        if (name == UndefinedName(undefined)) return undefined;
    }
    throw py::value_error("undefined " + Quoted(name) + " is none of zero, empty");
}

// Any text but the two exact words raises a ValueError, so callers may read false as items.
bool UsersSide(const std::string& side) {
    if (side != "users" && side != "items") throw py::value_error("side is none of users, items");
    return side == "users";
}

// The users' (or items') similarities as a dense matrix, row r the line the similarity program
// writes for entity r, computed side by side in the program's blocks of rows.
void ComputeSimilarities(const TSimilarityRows& rows, double* out, TReleasedRun& run,
                         std::string_view kind) {
    const int count = rows.Count();
    // Row offsets are multiplied as std::size_t because int would overflow: with 50000 entities
    // the last row starts at 49999 * 50000 = 2499950000, past 2147483647.
    const auto width = static_cast<std::size_t>(count);
    // Rounded up so that a short last block counts: if a block had 64 rows, 130 rows would give
    // (130 + 63) / 64 = 3 blocks. No rows give 0 blocks, so the loop and its division by count are
    // skipped.
    const int blocks = (count + kBlockRows - 1) / kBlockRows;
    // Slabs of blocks between progress figures, each shared among the processors.
    const int slabBlocks = std::max<int>(static_cast<int>(AvailableProcessors()) * 4, 1);
    run.Console().PhaseStarted("", "Computing the " + std::string(kind) + "' similarities");
    for (int first = 0; first < blocks; first += slabBlocks) {
        const int last = std::min(blocks, first + slabBlocks);
        ParallelFor(static_cast<std::size_t>(last - first), 1,
                    [&](std::size_t begin, std::size_t end) {
                        // Each range has its own buffers, so ranges running at the same time share
                        // nothing but the output.
                        TSimilarityRows::TScratch scratch;
                        Eigen::MatrixXd block;
                        for (std::size_t b = begin; b < end; ++b) {
                            // Asked before each block, so that a stop need not wait for the whole
                            // slab.
                            run.StopIfAsked();
                            // b counts from the start of the slab, hence first is added. With 64
                            // rows a block, first 8 and b 2 lead to row 640.
                            const int from = (first + static_cast<int>(b)) * kBlockRows;
                            const int rowsHere = std::min(kBlockRows, count - from);
                            rows.Compute(from, rowsHere, scratch, block);
                            // Column j of the block holds matrix row from + j, and Eigen keeps a
                            // column contiguous. No two blocks cover the same row, so the writes
                            // to out need no lock.
                            for (int j = 0; j < rowsHere; ++j)
                                std::copy_n(block.col(j).data(), width,
                                            out + static_cast<std::size_t>(from + j) * width);
                        }
                    });
        // The last block may reach past the end, so the figure is capped: 3 blocks of 64 make 192,
        // cut to 130 of 130 rows, which is 100.
        run.Console().PhaseProgress(100.0 * std::min(count, last * kBlockRows) / count);
    }
    run.Console().PhaseEnded();
}

// The three texts are resolved first, so a wrong one raises before the square matrix is allocated
// or a thread started.
TDoubles Similarities(const TPyRatings& ratings, const std::string& side,
                      const std::string& measureName, const std::string& undefinedName,
                      py::object progress) {
    const TMeasure measure = MeasureNamed(measureName);
    const TUndefined undefined = UndefinedOf(undefinedName);
    const bool users = UsersSide(side);
    const TRatings& r = ratings.Ratings();
    const auto count = static_cast<py::ssize_t>(users ? r.Users().Count() : r.Items().Count());
    TDoubles result({count, count});
    // The pointer is taken while the lock is held; the work then writes through it without calling
    // pybind11, and result keeps the buffer alive meanwhile.
    double* out = result.mutable_data();
    TReleasedRun run(std::move(progress));
    const std::string kind = users ? "users" : "items";
    run.Run([&] {
        InStep("", "out of memory while computing the " + kind + "' similarities", [&] {
            // The two orderings of the ratings change places with the side. TopSimilarities
            // chooses in the same way, and the two must agree for an index to mean the same entity
            // in both.
            const TSimilarityRows rows(measure, undefined, users ? r.ByItem() : r.ByUser(),
                                       users ? r.ByUser() : r.ByItem());
            ComputeSimilarities(rows, out, run, kind);
        });
    });
    return result;
}

// Each entity's top list, as the similarity program's --top writes it: for entity e in order,
// its neighbours by falling similarity; entities[k], neighbours[k] and values[k] are row k.
py::dict TopSimilarities(const TPyRatings& ratings, const std::string& side,
                         const std::string& measureName, int top, std::optional<double> above,
                         py::object progress) {
    const TMeasure measure = MeasureNamed(measureName);
    const bool users = UsersSide(side);
    // Only the lower bound needs a test, as an int cannot exceed the upper one.
    if (top < 1)
        throw py::value_error("top " + Quoted(std::to_string(top)) +
                              " is not a whole number from 1 to 2147483647");
    const TRatings& r = ratings.Ratings();
    const std::string kind = users ? "users" : "items";
    // Lives outside the work because it is filled on the run's thread and read here after Run
    // returns. If Run raises, no array is built.
    TTopLists lists;
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        InStep("", "out of memory while computing the " + kind + "' similarities", [&] {
            // Undefined similarities as NaN, which a list leaves out.
            const TSimilarityRows rows(measure, TUndefined::Empty, users ? r.ByItem() : r.ByUser(),
                                       users ? r.ByUser() : r.ByItem());
            run.Console().PhaseStarted("", "Computing the " + kind + "' similarities");
            lists = TopNeighbours(rows, TTopChoice{top, above},
                                  [&](double percent) { run.Console().PhaseProgress(percent); });
            run.Console().PhaseEnded();
        });
    });
    const std::size_t total = lists.Neighbours.size();
    py::array_t<std::int32_t> entities(static_cast<py::ssize_t>(total));
    py::array_t<std::int32_t> neighbours(static_cast<py::ssize_t>(total));
    py::array_t<double> values(static_cast<py::ssize_t>(total));
    std::int32_t* entity = entities.mutable_data();
    std::int32_t* neighbour = neighbours.mutable_data();
    double* value = values.mutable_data();
    // Starts has one entry more than there are entities: 4 entries give entities 0, 1 and 2.
    // Adding to e avoids size() - 1, which would wrap around for an empty Starts. An entity
    // without neighbours adds no row.
    for (std::size_t e = 0; e + 1 < lists.Starts.size(); ++e) {
        for (const TNeighbour& n : lists.Of(static_cast<int>(e))) {
            *entity++ = static_cast<std::int32_t>(e);
            *neighbour++ = n.Index;
            *value++ = n.Value;
        }
    }
    py::dict table;
    table["entity"] = entities;
    table["neighbour"] = neighbours;
    table["similarity"] = values;
    return table;
}

}  // namespace

void BindSimilarities(py::module_& module) {
    module.def("similarities", &Similarities, py::arg("ratings"), py::arg("side"),
               py::arg("measure"), py::arg("undefined"), py::arg("progress") = py::none());
    // There is no undefined argument here, since undefined similarities are always left out. None
    // for above arrives as an empty std::optional through pybind11/stl.h.
    module.def("top_similarities", &TopSimilarities, py::arg("ratings"), py::arg("side"),
               py::arg("measure"), py::arg("top"), py::arg("above") = py::none(),
               py::arg("progress") = py::none());
}

}  // namespace orbitrelle::python
