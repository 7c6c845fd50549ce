/*
 * Carries data between Python and the program's libraries: arrays, names and bytes come in, are
 * checked, and go back as arrays, dicts or bytes. Ratings feed the similarity matrix, the top
 * lists and the graph document; a document, once read into a view, yields its tables, page,
 * pictures and GraphML. Long work goes through TReleasedRun, whose worker thread does not hold
 * Python's global lock. Arrays and bytes objects are therefore created before or after Run, while
 * the work itself fills raw memory or plain C++ values. Run returns only when the worker has
 * ended, so locals captured by reference stay valid.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/RunLists.h"
#include "driver/WriteGraphDocument.h"
#include "graph/DocumentFrame.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/THashedStringList.h"
#include "program/ProgramRun.h"
#include "python/module/ReleasedRun.h"
#include "similarity/ApplyNeighbourLimit.h"
#include "similarity/CheckSimilarityTable.h"
#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"
#include "sims/TopNeighbours.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TextMatrixLines.h"
#include "view/GraphMlWriter.h"
#include "view/GraphXmlReader.h"
#include "view/HtmlPageWriter.h"
#include "view/LaidOutGraph.h"
#include "view/PictureGraph.h"
#include "view/PngWriter.h"
#include "view/RunView.h"
#include "view/StrongestSimilarityEdges.h"
#include "view/SvgWriter.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using TIndices = py::array_t<int, py::array::c_style | py::array::forcecast>;

// Rows a thread computes at once, as the similarity program takes them.
constexpr int kBlockRows = 32;

void AddNames(TStringList& list, const std::vector<std::string>& names) {
    for (const std::string& name : names) list.Add(name);
}

std::vector<std::string> NamesOf(const TStringList& list) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(list.Count()));
    for (int k = 0; k < list.Count(); ++k) names.emplace_back(list[k]);
    return names;
}

// Compares with the names the library itself gives its measures, so the spelling has one source.
// The loop's list and the message are kept by hand: a new measure has to be added to both. Callers
// convert names before they start a run, so a wrong one costs no computing.
TMeasure MeasureOf(const std::string& name) {
    for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard}) {
        if (name == MeasureName(measure)) return measure;
    }
    throw py::value_error("measure " + Quoted(name) + " is none of cosine, pearson, jaccard");
}

TUndefined UndefinedOf(const std::string& name) {
    for (const TUndefined undefined : {TUndefined::Zero, TUndefined::Empty}) {
        if (name == UndefinedName(undefined)) return undefined;
    }
    throw py::value_error("undefined " + Quoted(name) + " is none of zero, empty");
}

// The ratings and their names, as the similarity program holds them.
class TPyRatings {
  public:
    TPyRatings(const std::vector<std::string>& users, const std::vector<std::string>& items,
               const TIndices& userOf, const TIndices& itemOf, const TDoubles& values,
               py::object progress) {
        // The value column sets the length the two code columns must match, since all three are
        // read below through one count.
        const auto count = static_cast<std::size_t>(values.size());
        if (static_cast<std::size_t>(userOf.size()) != count ||
            static_cast<std::size_t>(itemOf.size()) != count)
            throw py::value_error("the user, item and value columns differ in length");
        // The array types ask for C order and the exact element type, converting where needed, so
        // a pointer and a count describe a whole column. The spans own nothing; the arguments keep
        // the memory alive until Run has returned.
        const std::span<const int> userSpan(userOf.data(), count);
        const std::span<const int> itemSpan(itemOf.data(), count);
        const std::span<const double> valueSpan(values.data(), count);
        // With three names the codes 0, 1 and 2 pass, while -1 and 3 are refused. Empty columns
        // pass even when there are no names.
        const auto within = [](std::span<const int> indices, std::size_t size) {
            return std::all_of(indices.begin(), indices.end(), [size](int k) {
                return k >= 0 && static_cast<std::size_t>(k) < size;
            });
        };
        if (!within(userSpan, users.size()) || !within(itemSpan, items.size()))
            throw py::value_error("a user or item code lies outside the names");
        TReleasedRun run(std::move(progress));
        // A failure in the worker is thrown again by Run and leaves the constructor, so no object
        // exists whose FRatings is null. The accessors below dereference it without a test for
        // that reason.
        run.Run([&] {
            FRatings = InStep("", "out of memory while loading the ratings", [&] {
                return std::make_unique<TRatings>(users, items, userSpan, itemSpan, valueSpan);
            });
        });
    }

    const TRatings& Ratings() const noexcept { return *FRatings; }
    std::vector<std::string> Users() const { return NamesOf(FRatings->Users()); }
    std::vector<std::string> Items() const { return NamesOf(FRatings->Items()); }
    // Counts the cells stored in the matrix, not the length of the columns passed in; a stored
    // zero counts as well.
    std::size_t Count() const noexcept {
        return static_cast<std::size_t>(FRatings->ByUser().nonZeros());
    }

  private:
    std::unique_ptr<TRatings> FRatings;
};

// The users' (or items') similarities as a dense matrix, row r the line the similarity program
// writes for entity r, computed side by side in the program's blocks of rows.
void ComputeSimilarities(const TSimilarityRows& rows, double* out, TReleasedRun& run,
                         std::string_view kind) {
    // The division rounds up so that a partial block is kept: 70 rows give (70 + 31) / 32 = 3
    // blocks, of 32, 32 and 6 rows. No rows give 0 blocks, so the loop is skipped and the
    // percentage below never divides by zero.
    const int count = rows.Count();
    // Held as size_t so that row times width is not worked out in int, which 50000 x 50000 cells
    // would overflow.
    const auto width = static_cast<std::size_t>(count);
    const int blocks = (count + kBlockRows - 1) / kBlockRows;
    // Slabs of blocks between progress figures, each shared among the processors.
    const int slabBlocks = std::max<int>(static_cast<int>(AvailableProcessors()) * 4, 1);
    run.Console().Write("Computing the " + std::string(kind) + "' similarities:  0.00%");
    for (int first = 0; first < blocks; first += slabBlocks) {
        const int last = std::min(blocks, first + slabBlocks);
        // The indices handed out count from the start of the slab, so first is added back to find
        // the block. Each block fills its own rows of out, so the threads need no lock for
        // writing.
        ParallelFor(static_cast<std::size_t>(last - first), 1,
                    [&](std::size_t begin, std::size_t end) {
                        // Local to each call, so threads share no working memory, and reused from
                        // one block to the next within it.
                        TSimilarityRows::TScratch scratch;
                        Eigen::MatrixXd block;
                        for (std::size_t b = begin; b < end; ++b) {
                            // Asked once per block, so a stop waits only for the blocks already
                            // under way.
                            run.StopIfAsked();
                            const int from = (first + static_cast<int>(b)) * kBlockRows;
                            // The last block may be short: of 70 rows, the one starting at 64 has
                            // 6.
                            const int rowsHere = std::min(kBlockRows, count - from);
                            rows.Compute(from, rowsHere, scratch, block);
                            // Column j of the block holds the similarities of entity from + j.
                            // Eigen stores a dense matrix column by column by default, so the
                            // column is contiguous and can be copied straight into a row of the
                            // C-ordered result.
                            for (int j = 0; j < rowsHere; ++j)
                                std::copy_n(block.col(j).data(), width,
                                            out + static_cast<std::size_t>(from + j) * width);
                        }
                    });
        // Clipped to the row count because the last block may be partial: 3 blocks stand for 96
        // rows, which would show 137% of 70. Written between slabs, when no block is being
        // computed.
        run.Console().Progress(100.0 * std::min(count, last * kBlockRows) / count);
    }
    run.Console().FinalProgress();
}

TDoubles Similarities(const TPyRatings& ratings, const std::string& side,
                      const std::string& measureName, const std::string& undefinedName,
                      py::object progress) {
    const TMeasure measure = MeasureOf(measureName);
    const TUndefined undefined = UndefinedOf(undefinedName);
    const bool users = side == "users";
    if (!users && side != "items") throw py::value_error("side is none of users, items");
    const TRatings& r = ratings.Ratings();
    const auto count = static_cast<py::ssize_t>(users ? r.Users().Count() : r.Items().Count());
    // Allocated here, with the global lock held, because the worker may not create Python objects.
    // It then writes through the plain pointer. If the run fails, the half-filled array is dropped
    // and the caller sees just the exception.
    TDoubles result({count, count});
    double* out = result.mutable_data();
    TReleasedRun run(std::move(progress));
    const std::string kind = users ? "users" : "items";
    run.Run([&] {
        InStep("", "out of memory while computing the " + kind + "' similarities", [&] {
            // The two orientations of the same ratings change places with the side; this order has
            // to match the one in TopSimilarities, or the two would describe different entities.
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
    const TMeasure measure = MeasureOf(measureName);
    const bool users = side == "users";
    if (!users && side != "items") throw py::value_error("side is none of users, items");
    // Only the lower bound needs a test, since a larger number than the message allows does not
    // fit the int parameter.
    if (top < 1)
        throw py::value_error("top " + std::to_string(top) +
                              " is not a whole number from 1 to 2147483647");
    const TRatings& r = ratings.Ratings();
    const std::string kind = users ? "users" : "items";
    // Filled by the worker and read after Run returns, when the number of rows is known and the
    // arrays can be created.
    TTopLists lists;
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        InStep("", "out of memory while computing the " + kind + "' similarities", [&] {
            // Undefined similarities as NaN, which a list leaves out.
            const TSimilarityRows rows(measure, TUndefined::Empty, users ? r.ByItem() : r.ByUser(),
                                       users ? r.ByUser() : r.ByItem());
            run.Console().Write("Computing the " + kind + "' similarities:  0.00%");
            lists = TopNeighbours(rows, TTopChoice{top, above},
                                  [&](double percent) { run.Console().Progress(percent); });
            run.Console().FinalProgress();
        });
    });
    const std::size_t total = lists.Neighbours.size();
    py::array_t<std::int32_t> entities(static_cast<py::ssize_t>(total));
    py::array_t<std::int32_t> neighbours(static_cast<py::ssize_t>(total));
    py::array_t<double> values(static_cast<py::ssize_t>(total));
    // These pointers advance without a bounds check, so the lists together must hold exactly total
    // neighbours.
    std::int32_t* entity = entities.mutable_data();
    std::int32_t* neighbour = neighbours.mutable_data();
    double* value = values.mutable_data();
    // Starts has one entry more than there are entities. Adding 1 on the left, rather than taking
    // 1 from an unsigned size, keeps an empty Starts from wrapping round to a huge bound. Lists of
    // 2, 0 and 1 neighbours give the entity column 0, 0, 2: an entity with no neighbours has no
    // row.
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

// A similarity table as the main program loads it from a file: the cells of the matrix, an
// undefined (NaN) one left empty, checked and cut to the neighbour limit. Errors name file.
std::unique_ptr<TZytoPrimitiveTable> SimilarityTable(const std::vector<std::string>& rowNames,
                                                     const std::vector<std::string>& columnNames,
                                                     const double* values, int neighbourLimit,
                                                     const std::string& file) {
    try {
        TStringList rows;
        TStringList columns;
        AddNames(rows, rowNames);
        AddNames(columns, columnNames);
        auto table = std::make_unique<TZytoPrimitiveTable>(rows, columns);
        table->SetFileName(file);
        const std::size_t width = columnNames.size();
        // The rows given to a thread at least shrink as the table widens. Adding 1 to the width
        // avoids a division by zero when there are no columns, and the lower bound of 1 covers a
        // table so wide that the quotient is 0.
        ParallelFor(rowNames.size(), std::max<std::size_t>(1, kStepsPerThread / (width + 1)),
                    [&](std::size_t begin, std::size_t end) {
                        for (std::size_t i = begin; i < end; ++i) {
                            // The matrix is read row after row with no shape at hand, so the
                            // caller must have checked that it holds as many rows and columns as
                            // there are names; CheckShape does this for GraphDocument.
                            const double* row = values + i * width;
                            for (std::size_t j = 0; j < width; ++j) {
                                // A zero is stored as a value like any other number; NaN alone
                                // leaves the cell as the new table had it.
                                if (!std::isnan(row[j]))
                                    table->SetValue(static_cast<int>(i), static_cast<int>(j),
                                                    row[j]);
                            }
                        }
                    });
        // Checked before the cut, so the check also sees the cells that the neighbour limit would
        // drop.
        CheckSimilarityTable(*table);
        ApplyNeighbourLimit(*table, neighbourLimit);
        return table;
    } catch (Exception& error) {
        // Caught by reference and thrown again with a bare throw, so the exception keeps its own
        // type, which Run later uses to choose the Python error, and carries the file name along.
        error.Context().File = file;
        throw;
    }
}

// The source data as the main program loads it: a cell with a value for every rating.
std::unique_ptr<TZytoPrimitiveTable> SourceTable(const TRatings& ratings) {
    auto table = std::make_unique<TZytoPrimitiveTable>(ratings.Users(), ratings.Items());
    table->SetFileName("ratings");
    const TSparseMatrix& byUser = ratings.ByUser();
    ParallelFor(static_cast<std::size_t>(byUser.outerSize()), 1024,
                [&](std::size_t begin, std::size_t end) {
                    // The outer index is the user and the inner one the item. Threads take
                    // separate ranges of users, so no two of them set the same cell.
                    for (auto u = static_cast<int>(begin); u < static_cast<int>(end); ++u) {
                        // Visits stored entries only: a stored zero becomes a value, while a pair
                        // without a rating stays empty.
                        for (TSparseMatrix::InnerIterator it(byUser, u); it; ++it)
                            table->SetValue(u, it.index(), it.value());
                    }
                });
    return table;
}

// One similarity matrix with its names: cell (i, j) belongs to Rows[i] and Columns[j]. Values is a
// handle that shares the array's memory and keeps it alive, so the worker can read it during the
// run. The module's graph_document fills the fields by position, so their order matters.
struct TSimilarityInput {
    std::vector<std::string> Rows;
    std::vector<std::string> Columns;
    TDoubles Values;
};

// Protects the unchecked reads in SimilarityTable. The number of dimensions is tested first,
// because asking for the second extent of a one-dimensional array would itself fail. A 2 x 3 array
// for 3 row and 2 column names is refused, though both hold 6 values.
void CheckShape(const TSimilarityInput& input, const std::string& file) {
    if (input.Values.ndim() != 2 ||
        static_cast<std::size_t>(input.Values.shape(0)) != input.Rows.size() ||
        static_cast<std::size_t>(input.Values.shape(1)) != input.Columns.size())
        throw py::value_error(file + ": the values are not " + std::to_string(input.Rows.size()) +
                              " x " + std::to_string(input.Columns.size()) + " as the names are");
}

py::bytes GraphDocument(const TPyRatings& ratings, const TSimilarityInput& users,
                        const TSimilarityInput& items, double threshold, int neighbourLimit,
                        bool showIsolated, const std::string& graphId, py::object progress) {
    CheckShape(users, "users_sims");
    CheckShape(items, "items_sims");
    // The result leaves the worker as a plain string; the bytes object is made from it once Run
    // has returned and the global lock is held again.
    std::string text;
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        TStringList document;
        WriteDocumentHead(document, graphId);
        const std::unique_ptr<TZytoPrimitiveTable> source =
            InStep("ratings", "out of memory while loading the ratings",
                   [&] { return SourceTable(ratings.Ratings()); });
        // Both tables load with the same limit and differ in their cells and in the name that
        // errors show, which is the Python argument rather than a path.
        const auto similarities = [&](const TSimilarityInput& input, const std::string& file) {
            return InStep(
                file, "Not enough memory to load the similarity file " + Quoted(file) + ".", [&] {
                    return SimilarityTable(input.Rows, input.Columns, input.Values.data(),
                                           neighbourLimit, file);
                });
        };
        std::unique_ptr<TZytoPrimitiveTable> usersTable = similarities(users, "users_sims");
        // Loading a table does not ask for a stop itself, so the request is looked at after each
        // of the two.
        run.StopIfAsked();
        std::unique_ptr<TZytoPrimitiveTable> itemsTable = similarities(items, "items_sims");
        run.StopIfAsked();
        InStep("", "out of memory while writing the graph", [&] {
            WriteGraphDocument(document, *source, *usersTable, *itemsTable, threshold, showIsolated,
                               run.Console());
            text = document.Text();
        });
    });
    return py::bytes(text);
}

// The graph document of `orbitrelle --lists` on files of these bytes.
py::bytes ListsDocument(const std::string& ratings, const std::string& users,
                        const std::string& items, double threshold, int neighbourLimit,
                        bool showIsolated, bool acceptCutLists, const std::string& graphId,
                        py::object progress) {
    std::string text;
    TReleasedRun run(std::move(progress));
    run.Run([&] {
        // Named in messages after the module's arguments.
        text = ListsGraphDocument({.Ratings = ratings,
                                   .Users = users,
                                   .Items = items,
                                   .RatingsName = "data",
                                   .UsersName = "users_top",
                                   .ItemsName = "items_top"},
                                  threshold, neighbourLimit, showIsolated, acceptCutLists, graphId,
                                  run.Console());
    });
    return py::bytes(text);
}

// A graph document read as the viewer reads it, grouped and laid out for drawing.
class TPyView {
  public:
    // The bytes are copied into FDocument while the global lock is held, so that the worker reads
    // C++ memory and the view does not depend on the Python object afterwards.
    TPyView(const py::bytes& document, std::size_t mostSimilarityEdges, py::object progress)
        : FDocument(document) {
        TReleasedRun run(std::move(progress));
        run.Run([&] {
            // Every edge read, the weaker similarity edges set aside for GraphML alone.
            FView = ReadGroupAndLayOut(
                [&](std::size_t most) { return ReadGraphXmlText(FDocument, most); },
                mostSimilarityEdges, true,
                [&](ViewStep step, const LaidOutGraph&, const std::function<void()>& work) {
                    std::string phase = HeadingOf(step);
                    if (step == ViewStep::Reading) phase += " the document";
                    // The form matters: TReleasedRun takes a text as a new phase only if it ends
                    // in a percent sign, and uses what stands before the last colon as the phase's
                    // name.
                    run.Console().Write(phase + ":  0.00%");
                    try {
                        // A file name already set by deeper code is kept, and failures in later
                        // steps get none, since they do not come from reading the document.
                        work();
                    } catch (Exception& error) {
                        // Named after the module's argument, as the viewer names its file.
                        if (step == ViewStep::Reading && error.Context().File.empty())
                            error.Context().File = "document";
                        throw;
                    }
                });
            run.Console().FinalProgress();
        });
    }

    // One row per node, in the graph's order; Boxes runs parallel to Nodes, so index k gives a
    // node and its place. Kinds are numbers that index the module's NODE_KINDS. The unchecked
    // accessors skip bounds tests, which holds because every array is created with count entries.
    py::dict Nodes() const {
        const auto count = static_cast<py::ssize_t>(FView.Graph.Nodes.size());
        py::list names, labels;
        py::array_t<std::uint8_t> kinds(count);
        auto kind = kinds.mutable_unchecked<1>();
        py::array_t<int> groups(count);
        py::array_t<double> x(count), y(count);
        auto group = groups.mutable_unchecked<1>();
        auto xs = x.mutable_unchecked<1>();
        auto ys = y.mutable_unchecked<1>();
        for (py::ssize_t k = 0; k < count; ++k) {
            const ViewNode& node = FView.Graph.Nodes[static_cast<std::size_t>(k)];
            names.append(node.Name);
            labels.append(node.Label);
            kind(k) = static_cast<std::uint8_t>(node.Kind);
            group(k) = node.Community;
            const NodeBox& box = FView.Placement.Boxes[static_cast<std::size_t>(k)];
            xs(k) = box.X;
            ys(k) = box.Y;
        }
        py::dict table;
        table["name"] = names;
        table["label"] = labels;
        table["kind"] = kinds;
        table["group"] = groups;
        table["x"] = x;
        table["y"] = y;
        return table;
    }

    // Covers the edges kept for drawing; those set aside while reading come back only in GraphMl.
    // Kinds index the module's EDGE_KINDS.
    py::dict Edges() const {
        const auto count = static_cast<py::ssize_t>(FView.Graph.Edges.size());
        py::array_t<std::uint32_t> sources(count), targets(count);
        py::array_t<double> weights(count);
        py::array_t<std::uint8_t> kinds(count);
        auto kind = kinds.mutable_unchecked<1>();
        auto source = sources.mutable_unchecked<1>();
        auto target = targets.mutable_unchecked<1>();
        auto weight = weights.mutable_unchecked<1>();
        for (py::ssize_t k = 0; k < count; ++k) {
            const ViewEdge& edge = FView.Graph.Edges[static_cast<std::size_t>(k)];
            source(k) = edge.Source;
            target(k) = edge.Target;
            kind(k) = static_cast<std::uint8_t>(edge.Kind);
            // A column of doubles has no empty cell, so an edge without a weight gets NaN, which
            // keeps it apart from a weight of 0.
            weight(k) =
                FView.Graph.WeightOf(edge).value_or(std::numeric_limits<double>::quiet_NaN());
        }
        py::dict table;
        table["source"] = sources;
        table["target"] = targets;
        table["kind"] = kinds;
        table["weight"] = weights;
        return table;
    }

    std::size_t LeftOutEdges() const noexcept { return FView.Graph.LeftOutEdges; }

    py::bytes Page() const {
        return Produce(
            [&](std::string& bytes) { AppendHtmlPage(bytes, FView.Graph, FView.Placement); });
    }
    py::bytes Svg(bool userItemEdges) const {
        return Produce([&](std::string& bytes) {
            AppendSvg(bytes, PictureOf(FView.Graph, userItemEdges), FView.Placement);
        });
    }
    py::bytes Png(bool userItemEdges) const {
        return Produce([&](std::string& bytes) {
            // Replaces the string where the other formats append to it; the result is the same
            // because Produce passes an empty one.
            bytes = RenderPng(PictureOf(FView.Graph, userItemEdges), FView.Placement);
        });
    }
    // GraphML keeps every edge of the document, with the groups and places of the drawn graph,
    // as the viewer writes it.
    py::bytes GraphMl() const {
        return Produce([&](std::string& bytes) {
            // Works on a copy, and the set-aside edges are passed as a separate object too, so the
            // view stays as drawn and a second call gives the same document.
            ViewGraph whole = FView.Graph;
            PutBack(whole, TLeftOutEdges(FView.SetAside));
            WriteGraphMl(whole, FView.Placement,
                         [&](std::string_view piece) { bytes.append(piece); });
        });
    }

  private:
    // Shared by the output formats: make fills a string on the worker, and the bytes object is
    // created after it. No progress is shown. The work passed in does not ask for a stop, so
    // Ctrl-C is raised once make has returned, and the finished bytes are then dropped.
    template <typename Make>
    py::bytes Produce(Make&& make) const {
        std::string bytes;
        TReleasedRun run{py::none()};
        run.Run([&] { make(bytes); });
        return py::bytes(bytes);
    }

    std::string FDocument;
    LaidOutGraph FView;
};

// Writes the bytes as the file's new content, all or nothing; a run interrupted leaves what
// stood there.
void WriteFile(const std::string& path, const py::bytes& content) {
    // A view of the bytes object's own memory, without a copy; content holds the object for the
    // whole call.
    const std::string_view bytes = content;
    // Declared outside the run so that it outlives it: Commit below is reached only if Run did not
    // throw, and otherwise the writer is destroyed without it.
    std::unique_ptr<TFileWriter> writer;
    TReleasedRun run{py::none()};
    // Written in pieces so that Ctrl-C answers; named only once no signal came.
    constexpr std::size_t kPiece = std::size_t{8} << 20;
    run.Run([&] {
        writer = std::make_unique<TFileWriter>(path);
        // 20 MiB are written as 8, 8 and 4, since substr shortens the last piece. Empty content
        // skips the loop, but the file is still created, finished and committed.
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            run.StopIfAsked();
            writer->Write(bytes.substr(at, kPiece));
        }
        writer->Finish();
    });
    try {
        writer->Commit();
    } catch (const Exception& error) {
        // Commit runs outside Run, so its errors are translated here. The comma makes the order
        // certain: the Python error is set first, and error_already_set then picks it up.
        throw py::error_already_set((PyErr_SetString(PyExc_OSError, DescribeError(error).c_str()),
                                     py::error_already_set()));
    }
}

// The values of text fields read as the programs read numbers (the locale's decimal
// separator); an empty field or one that is not a number raises the programs' message.
TDoubles ParseNumbers(const std::vector<std::string>& fields, const std::string& column) {
    // Runs on the calling thread with the global lock held, without progress. The first bad field
    // ends it, and no partial array is returned.
    TDoubles result(static_cast<py::ssize_t>(fields.size()));
    double* out = result.mutable_data();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        try {
            out[k] = StrToFloat(fields[k]);
        } catch (const Exception& error) {
            // Rows are counted from 1 in the message: a bad fields[0] is reported as row 1.
            throw py::value_error("column " + Quoted(column) + ", row " + std::to_string(k + 1) +
                                  ": " + error.what());
        }
    }
    return result;
}

}  // namespace

}  // namespace orbitrelle::python

PYBIND11_MODULE(_orbitrelle, module) {
    using namespace orbitrelle;
    using namespace orbitrelle::python;
    module.doc() = "The libraries of the Orbitrelle programs; the orbitrelle package wraps them.";
    py::class_<TPyRatings>(module, "Ratings")
        .def(py::init<const std::vector<std::string>&, const std::vector<std::string>&,
                      const TIndices&, const TIndices&, const TDoubles&, py::object>(),
             py::arg("users"), py::arg("items"), py::arg("user_of"), py::arg("item_of"),
             py::arg("values"), py::arg("progress") = py::none())
        .def_property_readonly("users", &TPyRatings::Users)
        .def_property_readonly("items", &TPyRatings::Items)
        .def("__len__", &TPyRatings::Count);
    // A progress argument other than None is called as progress(phase, percent) on the thread that
    // made the call, and an exception it raises stops the run.
    module.def("similarities", &Similarities, py::arg("ratings"), py::arg("side"),
               py::arg("measure"), py::arg("undefined"), py::arg("progress") = py::none());
    module.def("top_similarities", &TopSimilarities, py::arg("ratings"), py::arg("side"),
               py::arg("measure"), py::arg("top"), py::arg("above") = py::none(),
               py::arg("progress") = py::none());
    // Python passes names and values as flat arguments; the lambda gathers them into the two
    // inputs. The name lists are moved, and the arrays are passed on as handles to the same
    // memory.
    module.def(
        "graph_document",
        [](const TPyRatings& ratings, std::vector<std::string> userRows,
           std::vector<std::string> userColumns, TDoubles users, std::vector<std::string> itemRows,
           std::vector<std::string> itemColumns, TDoubles items, double threshold, int limit,
           bool show, const std::string& graphId, py::object progress) {
            return GraphDocument(ratings, {std::move(userRows), std::move(userColumns), users},
                                 {std::move(itemRows), std::move(itemColumns), items}, threshold,
                                 limit, show, graphId, std::move(progress));
        },
        py::arg("ratings"), py::arg("user_rows"), py::arg("user_columns"), py::arg("users"),
        py::arg("item_rows"), py::arg("item_columns"), py::arg("items"), py::arg("threshold"),
        py::arg("neighbour_limit"), py::arg("show"), py::arg("graph_id"),
        py::arg("progress") = py::none());
    module.def("lists_document", &ListsDocument, py::arg("ratings"), py::arg("users"),
               py::arg("items"), py::arg("threshold"), py::arg("neighbour_limit"), py::arg("show"),
               py::arg("accept_cut_lists"), py::arg("graph_id"), py::arg("progress") = py::none());
    py::class_<TPyView>(module, "View")
        .def(py::init<const py::bytes&, std::size_t, py::object>(), py::arg("document"),
             py::arg("most_similarity_edges"), py::arg("progress") = py::none())
        .def("nodes", &TPyView::Nodes)
        .def("edges", &TPyView::Edges)
        .def_property_readonly("left_out_edges", &TPyView::LeftOutEdges)
        .def("page", &TPyView::Page)
        .def("svg", &TPyView::Svg, py::arg("user_item_edges"))
        .def("png", &TPyView::Png, py::arg("user_item_edges"))
        .def("graphml", &TPyView::GraphMl);
    module.def("write_file", &WriteFile, py::arg("path"), py::arg("content"));
    module.def("parse_numbers", &ParseNumbers, py::arg("fields"), py::arg("column"));
    module.attr("MOST_DRAWN_SIMILARITY_EDGES") = kMostDrawnSimilarityEdges;
    // The names of the kinds, by the numbers the tables hold.
    py::list nodeKinds, edgeKinds;
    // NODE_KINDS[k] names kind k only as long as this order follows the numeric values of the
    // enumerators, since Nodes returns those values. The same holds for the edge kinds below.
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item, NodeKind::Other})
        nodeKinds.append(std::string(NodeKindName(kind)));
    for (const EdgeKind kind : {EdgeKind::AmongUsers, EdgeKind::AmongItems, EdgeKind::UserItem,
                                EdgeKind::Joining, EdgeKind::Other})
        edgeKinds.append(std::string(EdgeKindName(kind)));
    module.attr("NODE_KINDS") = nodeKinds;
    module.attr("EDGE_KINDS") = edgeKinds;
}
