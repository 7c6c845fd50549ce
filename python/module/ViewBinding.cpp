/*
 * Gives Python a graph document grouped and laid out for drawing, as tables and as finished files.
 * The constructor does the reading and layout once, and the other methods only read its result, so
 * they can be called in any order and repeatedly. The tables are filled on the calling thread
 * under Python's lock, while the page, pictures and GraphML are made through Produce on a thread
 * without it. Nodes and edges are tied by position: an edge's source and target are row numbers of
 * the node table.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/Exceptions.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"
#include "view/RunView.h"
#include "view/drawing/GraphMlWriter.h"
#include "view/drawing/PictureGraph.h"
#include "view/drawing/PngWriter.h"
#include "view/drawing/SvgWriter.h"
#include "view/layout/LaidOutGraph.h"
#include "view/page/HtmlPageWriter.h"
#include "view/reading/GraphXmlReader.h"
#include "view/reading/StrongestSimilarityEdges.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

// Asks kDrawnEdgeKinds rather than naming kinds, so the degrees in Nodes follow that list when it
// changes.
bool Drawn(EdgeKind kind) {
    return std::find(kDrawnEdgeKinds.begin(), kDrawnEdgeKinds.end(), kind) != kDrawnEdgeKinds.end();
}

// True for edges that join two users or two items, false for the other kinds, among them UserItem
// and Joining.
bool Similarity(EdgeKind kind) {
    return kind == EdgeKind::AmongUsers || kind == EdgeKind::AmongItems;
}

// A graph document read as the viewer reads it, grouped and laid out for drawing.
class TPyView {
  public:
    // The document is copied into FDocument while the lock is held, because the work reads it on a
    // thread that may not touch the Python object. An error in the work leaves the constructor, so
    // Python never receives a half-made View.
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
                    run.Console().PhaseStarted("", phase);
                    // Only errors of the reading step get the document's name, and only if no file
                    // is named yet. TStopped is not derived from Exception, so a stop passes
                    // through untouched.
                    try {
                        work();
                    } catch (Exception& error) {
                        // Named after the module's argument, as the viewer names its file.
                        if (step == ViewStep::Reading && error.Context().File.empty())
                            error.Context().File = "document";
                        // A bare throw passes on the same object with its own type and the amended
                        // context; throwing error by name would copy it as a plain Exception.
                        throw;
                    }
                },
                [&run] { run.StopIfAsked(); });
            run.Console().PhaseEnded();
        });
    }

    // Builds one column per property, where row k is FView.Graph.Nodes[k]. It must run under the
    // lock, since it appends to Python lists.
    py::dict Nodes() const {
        const auto count = static_cast<py::ssize_t>(FView.Graph.Nodes.size());
        py::list names, labels;
        py::array_t<std::uint8_t> kinds(count);
        // Unchecked access tests the number of dimensions once and no index afterwards; k stays
        // below the count each array was made with.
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
            // Boxes run parallel to Nodes, so the same index gives the node's place.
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
        // The drawn edges a node has, as the page counts them.
        py::array_t<std::int64_t> degrees(count);
        std::int64_t* degree = degrees.mutable_data();
        // A new NumPy array holds whatever was in its memory, so the counts must be set to 0
        // before they are raised.
        std::fill_n(degree, count, 0);
        for (const ViewEdge& edge : FView.Graph.Edges) {
            // With drawn edges 0-1 and 0-2 and an edge 1-2 of a kind that is not drawn, the
            // degrees are 2, 1 and 1. The ends index the array unchecked, so each must be below
            // the node count.
            if (!Drawn(edge.Kind)) continue;
            ++degree[edge.Source];
            ++degree[edge.Target];
        }
        table["degree"] = degrees;
        return table;
    }

    // Row k is FView.Graph.Edges[k], whether its kind is drawn or not. Similarity edges set aside
    // while reading are not in this table; only GraphMl puts them back, in a copy.
    py::dict Edges() const {
        const auto count = static_cast<py::ssize_t>(FView.Graph.Edges.size());
        py::array_t<std::uint32_t> sources(count), targets(count);
        py::array_t<double> weights(count);
        py::array_t<std::uint8_t> kinds(count);
        py::array_t<bool> similarities(count);
        auto kind = kinds.mutable_unchecked<1>();
        auto similarity = similarities.mutable_unchecked<1>();
        auto source = sources.mutable_unchecked<1>();
        auto target = targets.mutable_unchecked<1>();
        auto weight = weights.mutable_unchecked<1>();
        for (py::ssize_t k = 0; k < count; ++k) {
            const ViewEdge& edge = FView.Graph.Edges[static_cast<std::size_t>(k)];
            source(k) = edge.Source;
            target(k) = edge.Target;
            kind(k) = static_cast<std::uint8_t>(edge.Kind);
            similarity(k) = Similarity(edge.Kind);
            // An edge without a weight gets NaN, which keeps it apart from an edge whose weight is
            // 0.
            weight(k) =
                FView.Graph.WeightOf(edge).value_or(std::numeric_limits<double>::quiet_NaN());
        }
        py::dict table;
        table["source"] = sources;
        table["target"] = targets;
        table["kind"] = kinds;
        table["weight"] = weights;
        table["similarity_edge"] = similarities;
        return table;
    }

    const std::string& GraphId() const noexcept { return FView.Graph.Id; }
    std::size_t LeftOutEdges() const noexcept { return FView.Graph.LeftOutEdges; }

    // The maker takes no run and so never looks at the stop flag: after Ctrl-C the page is still
    // finished before the KeyboardInterrupt is raised. The same holds for Svg and GraphMl.
    py::bytes Page() const {
        return Produce(
            [&](std::string& bytes) { AppendHtmlPage(bytes, FView.Graph, FView.Placement); });
    }
    py::bytes Svg(bool userItemEdges) const {
        return Produce([&](std::string& bytes) {
            AppendSvg(bytes, PictureOf(FView.Graph, userItemEdges), FView.Placement);
        });
    }
    // The second parameter of the maker makes Produce pass its run, whose StopIfAsked is handed to
    // RenderPng so that drawing can end early.
    py::bytes Png(bool userItemEdges, double mostPixels) const {
        return Produce([&](std::string& bytes, const TReleasedRun& run) {
            bytes = RenderPng(
                PictureOf(FView.Graph, userItemEdges), FView.Placement, [&] { run.StopIfAsked(); },
                mostPixels);
        });
    }
    // GraphML keeps every edge of the document, with the groups and places of the drawn graph,
    // as the viewer writes it.
    py::bytes GraphMl() const {
        return Produce([&](std::string& bytes) {
            // The edges are put back into a copy, as FView must keep the drawn graph for later
            // tables and pictures.
            ViewGraph whole = FView.Graph;
            PutBack(whole, TLeftOutEdges(FView.SetAside));
            WriteGraphMl(whole, FView.Placement,
                         [&](std::string_view piece) { bytes.append(piece); });
        });
    }

  private:
    // make(bytes), or make(bytes, run) for work that looks at the run's stop flag itself.
    template <typename Make>
    py::bytes Produce(Make&& make) const {
        // Filled by the work as plain C++ memory, because a Python object may not be made without
        // the lock.
        std::string bytes;
        TReleasedRun run{py::none()};
        // The form of call is chosen at compile time. An ordinary if would have to compile both
        // calls, and a maker with one parameter does not accept two.
        run.Run([&] {
            if constexpr (std::is_invocable_v<Make&, std::string&, const TReleasedRun&>)
                make(bytes, run);
            else
                make(bytes);
        });
        // Run has returned, so the lock is held again and the text can be copied into a Python
        // object. If the run raised, this is not reached.
        return py::bytes(bytes);
    }

    std::string FDocument;
    LaidOutGraph FView;
};

}  // namespace

// The argument names are part of the Python interface, so renaming one breaks callers that pass it
// by keyword. The tables and files are methods because each call builds them anew, while the two
// properties only read a stored value.
void BindView(py::module_& module) {
    py::class_<TPyView>(module, "View")
        .def(py::init<const py::bytes&, std::size_t, py::object>(), py::arg("document"),
             py::arg("most_similarity_edges"), py::arg("progress") = py::none())
        .def("nodes", &TPyView::Nodes)
        .def("edges", &TPyView::Edges)
        .def_property_readonly("graph_id", &TPyView::GraphId)
        .def_property_readonly("left_out_edges", &TPyView::LeftOutEdges)
        .def("page", &TPyView::Page)
        .def("svg", &TPyView::Svg, py::arg("user_item_edges"))
        .def("png", &TPyView::Png, py::arg("user_item_edges"),
             py::arg("most_pixels") = kMostPicturePixels)
        .def("graphml", &TPyView::GraphMl);
    module.attr("MOST_DRAWN_SIMILARITY_EDGES") = kMostDrawnSimilarityEdges;
    // The names of the kinds, by the numbers the tables hold.
    py::list nodeKinds, edgeKinds;
    // A name's position in the list must equal the enum's number, since Nodes writes that number
    // and Python finds the name by it. A new kind has to be added here at its own position.
    for (const NodeKind kind : {NodeKind::User, NodeKind::Item, NodeKind::Other})
        nodeKinds.append(std::string(NodeKindName(kind)));
    // The same rule binds this list to the kind column of Edges.
    for (const EdgeKind kind : {EdgeKind::AmongUsers, EdgeKind::AmongItems, EdgeKind::UserItem,
                                EdgeKind::Joining, EdgeKind::Other})
        edgeKinds.append(std::string(EdgeKindName(kind)));
    module.attr("NODE_KINDS") = nodeKinds;
    module.attr("EDGE_KINDS") = edgeKinds;
}

}  // namespace orbitrelle::python
