/*
 * Turns Python arguments into the inputs of the two document builders, DenseGraphDocument and
 * ListsGraphDocument, and returns the finished text as bytes. Arguments are converted and checked
 * first, while the interpreter lock is held. The builder then runs inside TReleasedRun::Run on a
 * worker thread without the lock, and gets its tables, lists and labels through callables. Those
 * callables mostly refer to the converted inputs instead of copying them, so the inputs have to
 * outlive the run, and the callables read only C++ strings and raw array memory.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/Run.h"
#include "driver/RunLists.h"
#include "lists/ReadTopKList.h"
#include "lists/TLabels.h"
#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "python/module/PyRatings.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"
#include "similarity/LoadSimilarityTable.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

void AddNames(TStringList& list, const std::vector<std::string>& names) {
    for (const std::string& name : names) list.Add(name);
}

// A similarity table of the cells of the matrix, an undefined (NaN) one left empty, as a
// similarity file's lines give it; named file, checked and cut as the main program's, with a
// phase of its own that the run can be stopped in.
std::unique_ptr<TZytoPrimitiveTable> SimilarityTable(const std::vector<std::string>& rowNames,
                                                     const std::vector<std::string>& columnNames,
                                                     const double* values, int neighbourLimit,
                                                     const std::string& file, TReleasedRun& run) {
    // Declared outside the try block because it is filled there but used after it; only the names
    // and the construction of the table get the file added to their errors here.
    std::unique_ptr<TZytoPrimitiveTable> table;
    try {
        TStringList rows;
        TStringList columns;
        AddNames(rows, rowNames);
        AddNames(columns, columnNames);
        table = std::make_unique<TZytoPrimitiveTable>(rows, columns);
    } catch (Exception& error) {
        // The exception is caught by reference and thrown on with a bare throw, so the same
        // object, its own type kept, carries the file name to whoever words the message.
        error.Context().File = file;
        throw;
    }
    run.Console().PhaseStarted("", "Loading " + file);
    const std::size_t width = columnNames.size();
    // The grain is counted in rows, fewer of them the wider a row is. The + 1 keeps the divisor
    // above zero for a matrix without columns, and the max turns the quotient 0 of a row wider
    // than kStepsPerThread into one row.
    ParallelFor(rowNames.size(), std::max<std::size_t>(1, kStepsPerThread / (width + 1)),
                [&](std::size_t begin, std::size_t end) {
                    // Asked once for each range of rows, not for each cell; the TStopped it throws
                    // abandons the load.
                    run.StopIfAsked();
                    for (std::size_t i = begin; i < end; ++i) {
                        // Cells lie row after row without gaps, as the c_style flag of TDoubles
                        // demands: with a width of 3, row 2 starts at values + 6. Nothing is
                        // bounds-checked here, so CheckShape must have passed before.
                        const double* row = values + i * width;
                        for (std::size_t j = 0; j < width; ++j) {
                            if (!std::isnan(row[j]))
                                table->SetValue(static_cast<int>(i), static_cast<int>(j), row[j]);
                        }
                    }
                });
    run.Console().PhaseEnded();
    // Ownership of the filled table goes over to the preparation, and what comes back is the table
    // the builder gets.
    return PrepareSimilarityTable(std::move(table), file, neighbourLimit);
}

// The source data as the main program loads it: a cell with a value for every rating.
std::unique_ptr<TZytoPrimitiveTable> SourceTable(const TRatings& ratings, TReleasedRun& run) {
    auto table = std::make_unique<TZytoPrimitiveTable>(ratings.Users(), ratings.Items());
    table->SetFileName("ratings");
    const TSparseMatrix& byUser = ratings.ByUser();
    // The outer index of this matrix is the user, so the ranges are ranges of users and two ranges
    // do not write to the same row of the table.
    ParallelFor(static_cast<std::size_t>(byUser.outerSize()), 1024,
                [&](std::size_t begin, std::size_t end) {
                    run.StopIfAsked();
                    for (auto u = static_cast<int>(begin); u < static_cast<int>(end); ++u) {
                        // Visits only the stored entries of user u, so the work grows with the
                        // number of ratings and not with users times items; a user without ratings
                        // leaves an empty row.
                        for (TSparseMatrix::InnerIterator it(byUser, u); it; ++it)
                            table->SetValue(u, it.index(), it.value());
                    }
                });
    return table;
}

// One similarity matrix with its names: the cell of Rows[i] and Columns[j] is element i *
// Columns.size() + j of Values. The struct itself does not enforce that the sizes agree;
// CheckShape does.
struct TSimilarityInput {
    std::vector<std::string> Rows;
    std::vector<std::string> Columns;
    TDoubles Values;
};

// Guards the raw pointer reads of SimilarityTable, which takes its bounds from the names alone.
// The number of dimensions is tested first because asking for shape(1) of a one-dimensional array
// would raise an error of its own. With 3 row names and 4 column names only a 3 x 4 array passes,
// neither a 4 x 3 one nor a flat one of 12 values.
void CheckShape(const TSimilarityInput& input, const std::string& file) {
    if (input.Values.ndim() != 2 ||
        static_cast<std::size_t>(input.Values.shape(0)) != input.Rows.size() ||
        static_cast<std::size_t>(input.Values.shape(1)) != input.Columns.size())
        throw py::value_error(file + ": the values are not " + std::to_string(input.Rows.size()) +
                              " x " + std::to_string(input.Columns.size()) + " as the names are");
}

// Both shapes are checked before the run starts, so a mismatch raises ValueError without a thread
// being started. The tables are not loaded here but handed over as callables, which puts the
// loading on the worker, where it can be stopped and reports its progress.
py::bytes GraphDocument(const TPyRatings& ratings, const TSimilarityInput& users,
                        const TSimilarityInput& items, double threshold, int neighbourLimit,
                        bool showIsolated, const std::string& graphId, py::object progress) {
    CheckShape(users, "users_sims");
    CheckShape(items, "items_sims");
    std::string text;
    TReleasedRun run(std::move(progress));
    // Makes the callable for one side. The file name is captured by value since the parameter can
    // refer to a temporary that is gone once this call returns; input and run are captured by
    // reference, as both outlive the run.
    const auto similarities = [&](const TSimilarityInput& input, const std::string& file) {
        return [&input, file, neighbourLimit, &run] {
            return SimilarityTable(input.Rows, input.Columns, input.Values.data(), neighbourLimit,
                                   file, run);
        };
    };
    // Run returns only after the worker has been joined, so text needs no lock although another
    // thread fills it.
    run.Run([&] {
        text = DenseGraphDocument({.SourceName = "ratings",
                                   .UsersName = "users_sims",
                                   .ItemsName = "items_sims",
                                   .Source = [&] { return SourceTable(ratings.Ratings(), run); },
                                   .Users = similarities(users, "users_sims"),
                                   .Items = similarities(items, "items_sims")},
                                  threshold, showIsolated, graphId, run.Console());
    });
    // Made here and not in the worker, because creating a Python object needs the interpreter
    // lock, which this thread holds again after Run.
    return py::bytes(text);
}

// Rows of a table as columns: (from names, from codes, to names, to codes, values[, header]),
// a code below 0 a missing id. The users and items of rating rows, the ends of similarity
// rows.
struct TColumnsInput {
    std::vector<std::string> From;
    std::vector<std::string> To;
    // Row k leads from From[FromOf[k]] to To[ToOf[k]] with Values[k]. With From {"a", "b"} and
    // FromOf {1, 0, 1}, rows 0 and 2 start at "b" and row 1 at "a".
    TIndices FromOf;
    TIndices ToOf;
    TDoubles Values;
    std::string Header;
};

// A list's bytes, or its rows as columns.
using TListInput = std::variant<std::string, TColumnsInput>;

// Converts one list argument while the interpreter lock is held and checks its codes, so that the
// readers can later index the names with them on the worker. Bytes are copied into a string and
// not looked into here; anything else has to convert to a tuple of six parts.
TListInput ListInput(const py::object& given, const std::string& name) {
    if (py::isinstance<py::bytes>(given)) return given.cast<std::string>();
    const auto parts = given.cast<py::tuple>();
    if (parts.size() != 6) throw py::value_error(name + ": the columns of a list are 6 parts");
    // The tuple alternates names and codes while the struct puts both name lists first, hence the
    // order 0, 2, 1, 3 of the parts.
    TColumnsInput columns{.From = parts[0].cast<std::vector<std::string>>(),
                          .To = parts[2].cast<std::vector<std::string>>(),
                          .FromOf = parts[1].cast<TIndices>(),
                          .ToOf = parts[3].cast<TIndices>(),
                          .Values = parts[4].cast<TDoubles>(),
                          .Header = parts[5].cast<std::string>()};
    const auto rows = static_cast<std::size_t>(columns.Values.size());
    // One code for each row, and each code either negative or an index into the names: with 3
    // names the codes -1, 0 and 2 pass and 3 does not. A list without rows passes with any names,
    // even none.
    const auto within = [rows](const TIndices& codes, std::size_t names) {
        if (codes.ndim() != 1 || static_cast<std::size_t>(codes.size()) != rows) return false;
        const int* code = codes.data();
        return std::all_of(code, code + rows,
                           [names](int c) { return c < 0 || static_cast<std::size_t>(c) < names; });
    };
    // The dimension of the values is tested before the codes are compared with the row count,
    // since size() counts all elements: a 2 x 3 array would otherwise pass for 6 rows.
    if (columns.Values.ndim() != 1 || !within(columns.FromOf, columns.From.size()) ||
        !within(columns.ToOf, columns.To.size()))
        throw py::value_error(name +
                              ": the columns differ in length or a code lies outside the "
                              "names");
    return columns;
}

// A view and not a copy: it is valid only as long as the array it was taken from, here the one in
// the TColumnsInput.
std::span<const int> CodesOf(const TIndices& codes) {
    return {codes.data(), static_cast<std::size_t>(codes.size())};
}

// Borrowed memory like that of CodesOf, with the same limit on its life.
std::span<const double> ValuesOf(const TDoubles& values) {
    return {values.data(), static_cast<std::size_t>(values.size())};
}

// The callable keeps a pointer or reference into input, so the variant must neither die nor be
// assigned to while the callable is in use. The name is copied. Parsing or reading happens at the
// call, on the worker, and each call builds a new list.
std::function<TRatingList()> RatingsSource(const TListInput& input, const std::string& name) {
    if (const auto* text = std::get_if<std::string>(&input))
        return [text, name] { return TRatingList(*text, name); };
    const auto& c = std::get<TColumnsInput>(input);
    return [&c, name] {
        return TRatingList(TRatingColumns{.Users = c.From,
                                          .Items = c.To,
                                          .UserOf = CodesOf(c.FromOf),
                                          .ItemOf = CodesOf(c.ToOf),
                                          .Values = ValuesOf(c.Values)},
                           name);
    };
}

// Borrows from input as RatingsSource does, but the callable also takes the node ids and the kind,
// which are known only when the builder asks for the list. Both forms end in the same result type,
// so the builder need not know which one the host gave.
TListsSources::TTopList TopListSource(const TListInput& input, const std::string& name) {
    if (const auto* text = std::get_if<std::string>(&input)) {
        return [text, name](const TIdList& nodes, std::string_view kind) {
            return TopListOfText(*text, nodes, kind, name);
        };
    }
    const auto& c = std::get<TColumnsInput>(input);
    return [&c, name](const TIdList& nodes, std::string_view kind) {
        const TListColumns columns{.From = c.From,
                                   .To = c.To,
                                   .FromOf = CodesOf(c.FromOf),
                                   .ToOf = CodesOf(c.ToOf),
                                   .Values = ValuesOf(c.Values)};
        // The header serves twice: for reading the rows, and for what it tells about how the list
        // was made.
        return TTopListRows{.Rows = ReadTopKList(c.Header, columns, nodes, kind, name),
                            .Making = TopKListMaking(c.Header)};
    };
}

// Labels as a host gives them: a label file's bytes, or (ids, labels), or None.
struct TLabelsInput {
    std::vector<std::string> Ids;
    std::vector<std::string> Labels;
    // Set only when a label file's bytes were given, even empty ones, and then Ids and Labels stay
    // empty. LabelsSource tells the two forms apart by whether this has a value, not by its
    // length.
    std::optional<std::string> Text;
};

// None becomes nullopt, which is different from labels that are given but empty: only nullopt
// makes LabelsSource return no callable at all.
std::optional<TLabelsInput> LabelsInput(const py::object& given, const std::string& name) {
    if (given.is_none()) return std::nullopt;
    if (py::isinstance<py::bytes>(given))
        return TLabelsInput{.Ids = {}, .Labels = {}, .Text = given.cast<std::string>()};
    const auto parts = given.cast<py::tuple>();
    if (parts.size() != 2) throw py::value_error(name + ": the labels are (ids, labels)");
    TLabelsInput labels{.Ids = parts[0].cast<std::vector<std::string>>(),
                        .Labels = parts[1].cast<std::vector<std::string>>(),
                        .Text = std::nullopt};
    // Ids and labels are paired by position, so lists of different lengths cannot be matched and
    // are refused.
    if (labels.Ids.size() != labels.Labels.size())
        throw py::value_error(name + ": as many labels as ids");
    return labels;
}

std::function<TLabels()> LabelsSource(const std::optional<TLabelsInput>& input,
                                      const std::string& name) {
    // An empty std::function stands for labels not given; calling it would throw
    // std::bad_function_call, so it has to be tested first.
    if (!input) return {};
    return [&input, name] {
        return input->Text ? TLabels(*input->Text, name) : TLabels(input->Ids, input->Labels, name);
    };
}

// The graph document of `orbitrelle --lists` on files of these bytes, or of lists of these
// columns, which reach the lists' readers as they are: no text is written to be parsed again;
// the labels of the ids given, as the label files'.
py::bytes ListsDocument(const py::object& ratings, const py::object& users, const py::object& items,
                        double threshold, int neighbourLimit, bool showIsolated,
                        bool acceptCutLists, const std::string& graphId, py::object progress,
                        const py::object& userLabels, const py::object& itemLabels) {
    // Named in messages after the module's arguments.
    const TListInput ratingsInput = ListInput(ratings, "data");
    const TListInput usersInput = ListInput(users, "users_top");
    const TListInput itemsInput = ListInput(items, "items_top");
    const std::optional<TLabelsInput> userLabelsInput = LabelsInput(userLabels, "user_labels");
    const std::optional<TLabelsInput> itemLabelsInput = LabelsInput(itemLabels, "item_labels");
    // The callables in here refer to the five inputs above, which therefore are named locals of
    // this function and not temporaries in the initialiser. They stay in place until Run has
    // returned.
    const TListsSources sources{.RatingsName = "data",
                                .UsersName = "users_top",
                                .ItemsName = "items_top",
                                .Ratings = RatingsSource(ratingsInput, "data"),
                                .Users = TopListSource(usersInput, "users_top"),
                                .Items = TopListSource(itemsInput, "items_top"),
                                .UserLabelsName = "user_labels",
                                .ItemLabelsName = "item_labels",
                                .UserLabels = LabelsSource(userLabelsInput, "user_labels"),
                                .ItemLabels = LabelsSource(itemLabelsInput, "item_labels")};
    std::string text;
    TReleasedRun run(std::move(progress));
    // Only C++ data is touched inside: the Python arguments were all converted above, and text is
    // turned into bytes after the worker has ended.
    run.Run([&] {
        text = ListsGraphDocument(sources, threshold, neighbourLimit, showIsolated, acceptCutLists,
                                  graphId, run.Console());
    });
    return py::bytes(text);
}

}  // namespace

void BindDocuments(py::module_& module) {
    module.def(
        "graph_document",
        [](const TPyRatings& ratings, std::vector<std::string> userRows,
           std::vector<std::string> userColumns, TDoubles users, std::vector<std::string> itemRows,
           std::vector<std::string> itemColumns, TDoubles items, double threshold, int limit,
           bool show, const std::string& graphId, py::object progress) {
            // The braced inputs are temporaries that live until GraphDocument returns, which is as
            // long as its callables refer to them. The name lists are moved in; copying a TDoubles
            // only adds a reference to the same array.
            return GraphDocument(ratings, {std::move(userRows), std::move(userColumns), users},
                                 {std::move(itemRows), std::move(itemColumns), items}, threshold,
                                 limit, show, graphId, std::move(progress));
        },
        py::arg("ratings"), py::arg("user_rows"), py::arg("user_columns"), py::arg("users"),
        py::arg("item_rows"), py::arg("item_columns"), py::arg("items"), py::arg("threshold"),
        py::arg("neighbour_limit"), py::arg("show"), py::arg("graph_id"),
        py::arg("progress") = py::none());
    // The lists and labels arrive as plain Python objects, because ListInput and LabelsInput
    // choose by their type between bytes, tuples and None.
    module.def("lists_document", &ListsDocument, py::arg("ratings"), py::arg("users"),
               py::arg("items"), py::arg("threshold"), py::arg("neighbour_limit"), py::arg("show"),
               py::arg("accept_cut_lists"), py::arg("graph_id"), py::arg("progress") = py::none(),
               py::arg("user_labels") = py::none(), py::arg("item_labels") = py::none());
}

}  // namespace orbitrelle::python
