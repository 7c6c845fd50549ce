/*
 * Runs the command line of the viewer: parses the arguments, settles the outputs and their
 * formats, then reads and lays out the graph once and writes each output from that result. RunView
 * does the checks that need no graph before Convert starts the costly work. In Convert the drawn
 * formats are written first, because the edges set aside for GraphML are then put back into the
 * same graph. Progress lines share one console pointer, which stays null for small inputs.
 */
#include "view/RunView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/FileVersion.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "program/ProgramRun.h"
#include "program/TCommandLine.h"
#include "view/drawing/GraphMlWriter.h"
#include "view/drawing/PictureGraph.h"
#include "view/drawing/PngWriter.h"
#include "view/drawing/SvgWriter.h"
#include "view/layout/LaidOutGraph.h"
#include "view/layout/LayoutEdges.h"
#include "view/page/HtmlPageWriter.h"
#include "view/reading/GraphXmlReader.h"
#include "view/reading/StrongestSimilarityEdges.h"

namespace orbitrelle {

namespace {

// The limits are inserted from the constants that the program applies, so the text stays right
// when they change.
std::string Usage() {
    return "Usage: orbitrelle-view [OPTION]... GRAPH.xml [OUTPUT]...\n"
           "Shows a graph document of orbitrelle, read and laid out once for every OUTPUT, each "
           "in the\n"
           "format of its extension:\n"
           "  .html  a page with pan, zoom, hover and search (the default: GRAPH.view.html)\n"
           "  .svg   a picture to scale\n"
           "  .png   a picture in pixels\n"
           "  .graphml  for Gephi, Cytoscape, yEd and networkx\n"
           "Options:\n"
           "  --user-item-edges  draw the user-item edges in .svg and .png even when there are "
           "more\n"
           "                     than " +
           std::to_string(kAllUserItemEdgesUpTo) +
           " of them\n"
           "  --all-edges        keep every similarity edge in .html, .svg and .png, even past "
           "the\n"
           "                     " +
           std::to_string(kMostDrawnSimilarityEdges) +
           " strongest\n"
           "  --help             print this text\n"
           "  --version          print the version\n";
}

// Both switches are off unless given. The first reaches only the .svg and .png outputs, by way of
// PictureOf; the second lifts the limit on similarity edges that is applied while reading.
struct TOptions {
    bool UserItemEdges = false;
    bool AllEdges = false;
};

enum class TFormat { Html, Svg, Png, GraphMl };

// A file name's one leading dot starts no extension: ".hidden" has none, as its owner meant.
std::string WithoutExtension(std::string_view path) {
    // For "dir/.hidden" the stem has an empty file name, so the whole path is returned and the
    // extension counts as empty.
    const std::string stem = RemoveFileExt(path);
    return ExtractFileName(stem).empty() ? std::string(path) : stem;
}

// The extension is whatever WithoutExtension cuts off, dot included, so its result must be a
// prefix of path. Case does not matter: "graph.SVG" gives ".SVG" and so Svg. A name without an
// extension ends in the exception, like an unknown one.
TFormat FormatOf(std::string_view path) {
    const std::string_view extension = path.substr(WithoutExtension(path).size());
    const auto is = [&](std::string_view name) { return SameTextAscii(extension, name); };
    if (is(".html") || is(".htm")) return TFormat::Html;
    if (is(".svg")) return TFormat::Svg;
    if (is(".png")) return TFormat::Png;
    if (is(".graphml")) return TFormat::GraphMl;
    throw Exception("cannot write " + Quoted(path) + ": the extension " + Quoted(extension) +
                    " is none of .html, .svg, .png, .graphml");
}

// "music.xml" becomes "music.view.html", next to the input.
std::string DefaultOutputOf(std::string_view input) {
    return WithoutExtension(input) + ".view.html";
}

// Announces and times a phase on the console, when the input is large enough to make it worth
// it. A phase that an error ends leaves its line open for the report, which ends it.
class TPhase {
  public:
    // A null console makes the phase silent, so callers need no test of their own. The pointer is
    // not owned and must outlive the phase.
    TPhase(TConsole* console, std::string_view what) : FConsole(console) {
        if (FConsole != nullptr) FConsole->Write(std::string(what) + " ...");
    }

    // Ends the line that the constructor began, as in "Reading a.xml ... 9 nodes, 12 edges, 0.4
    // s"; with an empty result only the time follows. It has to be called explicitly, as there is
    // no destructor to do it.
    void Done(std::string_view result = {}) {
        if (FConsole == nullptr) return;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - FStart;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", took.count());
        FConsole->Write(" " + std::string(result) + (result.empty() ? "" : ", ") + seconds + "\n");
    }

  private:
    TConsole* FConsole;
    // The steady clock does not jump when the system time is changed, so the difference cannot
    // turn negative.
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

// Index 0 of Count holds the users' groups and index 1 the items'.
std::string GroupCounts(const ViewGraph& graph) {
    return std::to_string(graph.Groups.Count[0]) + " of users, " +
           std::to_string(graph.Groups.Count[1]) + " of items";
}

// What a phase line says a step made: the document's nodes and edges, every edge read counted.
std::string ResultOf(ViewStep step, const LaidOutGraph& laid) {
    switch (step) {
        case ViewStep::Reading:
            // Edges may have been moved to SetAside during the reading step, so both lists are
            // added up to give the number read.
            return std::to_string(laid.Graph.Nodes.size()) + " nodes, " +
                   std::to_string(laid.Graph.Edges.size() + laid.SetAside.Edges.size()) + " edges";
        case ViewStep::Grouping:
            return GroupCounts(laid.Graph);
        case ViewStep::LayingOut:
            // Laying out has nothing to count, so its line shows only the time.
            break;
    }
    return {};
}

struct TOutput {
    std::string Path;
    TFormat Kind;
};

// The pictures' own graph is made as part of the layout: memory running out there says so.
const std::string kOutOfMemoryLayingOut =
    "out of memory while " + std::string(DescriptionOf(ViewStep::LayingOut));

// Writes output, in a step of its own.
void Write(const TOutput& output, const ViewGraph& graph, const GraphPlacement& placement,
           TConsole* progress, TConsole& console) {
    InStep(output.Path, "out of memory while writing " + Quoted(output.Path), [&] {
        TPhase writing(progress, "Writing " + output.Path);
        // The writer is opened before the bytes are made, so an output that cannot be opened fails
        // before the work of rendering.
        TFileWriter file(output.Path);
        std::string bytes;
        switch (output.Kind) {
            case TFormat::Html:
                AppendHtmlPage(bytes, graph, placement);
                break;
            case TFormat::Svg:
                AppendSvg(bytes, graph, placement);
                break;
            case TFormat::Png:
                bytes = RenderPng(graph, placement);
                break;
            case TFormat::GraphMl:
                // GraphML goes to the file piece by piece instead of being collected in memory
                // first; bytes stays empty, and the common write below adds nothing.
                WriteGraphMl(graph, placement, [&](std::string_view piece) { file.Write(piece); });
                break;
        }
        file.Write(bytes);
        // Reached only when all the bytes have been written, since an exception on the way skips
        // it.
        file.Commit();
        // Ends the progress line before the next message, and its time includes the commit. The
        // "Wrote" message appears for small inputs too.
        writing.Done();
        console.Write("Wrote " + output.Path + "\n");
    });
}

// Reads and lays out the graph once for every output. The drawn formats keep to what draws well,
// GraphML keeps every edge; the groups and positions are those of the drawn graph in both, so
// each output is the one a run of its own writes.
void Convert(const std::string& input, const std::vector<TOutput>& outputs, const TOptions& options,
             const ViewLimits& limits, TConsole& console) {
    const auto any = [&](auto is) { return std::any_of(outputs.begin(), outputs.end(), is); };
    const bool graphMl = any([](const TOutput& o) { return o.Kind == TFormat::GraphMl; });
    // Everything but GraphML counts as drawn. This decides whether the user hears about edges left
    // out, which does not concern a run that writes GraphML alone.
    const bool drawn = any([](const TOutput& o) { return o.Kind != TFormat::GraphMl; });
    const bool picture =
        any([](const TOutput& o) { return o.Kind == TFormat::Svg || o.Kind == TFormat::Png; });
    const std::size_t mostSimilarityEdges =
        options.AllEdges ? kEverySimilarityEdge : limits.MostSimilarityEdges;

    // Only a large input announces and times its phases.
    TConsole* progress = nullptr;
    // Wraps the work of one step with its error context and its phase line. ReadGroupAndLayOut
    // receives it as a callback, and laid is read again after work() because the step fills it in.
    const auto runStep = [&](ViewStep step, const LaidOutGraph& laid,
                             const std::function<void()>& work) {
        const bool reading = step == ViewStep::Reading;
        const std::string what(DescriptionOf(step));
        InStep(reading ? input : "",
               "out of memory while " + what + (reading ? " " + Quoted(input) : ""), [&] {
                   // Decided inside the first step and before its phase is created, so the reading
                   // line itself can be shown. The pointer then stays set for the later steps and
                   // for the writing.
                   if (reading && FileSize(input) >= kLargeInputBytes) progress = &console;
                   TPhase phase(progress, HeadingOf(step) + (reading ? " " + input : ""));
                   work();
                   phase.Done(ResultOf(step, laid));
               });
        // Written after the step, when the reading line has been ended and the number of edges
        // left out is known.
        if (reading && laid.Graph.LeftOutEdges > 0 && drawn) {
            console.Write("Left out the " + std::to_string(laid.Graph.LeftOutEdges) +
                          " weakest similarity edges, keeping the " +
                          std::to_string(mostSimilarityEdges) +
                          " strongest: more are too many to draw (--all-edges keeps them all)\n");
        }
    };
    LaidOutGraph laid =
        ReadGroupAndLayOut([&](std::size_t most) { return ReadGraphXmlFile(input, most); },
                           mostSimilarityEdges, graphMl, runStep);
    ViewGraph& graph = laid.Graph;
    const GraphPlacement& placement = laid.Placement;

    ViewGraph pictured;
    // The copy is made only when a .svg or .png output needs it; a page is written from the graph
    // itself.
    if (picture) {
        InStep("", kOutOfMemoryLayingOut, [&] {
            pictured = PictureOf(graph, options.UserItemEdges);
            if (const std::size_t left = pictured.LeftOutUserItemEdges; left > 0) {
                console.Write("The picture leaves out the " + std::to_string(left) +
                              " user-item edges, more than " +
                              std::to_string(kAllUserItemEdgesUpTo) +
                              " (--user-item-edges draws them)\n");
            }
        });
    }
    // The drawn outputs must come before PutBack, which would bring the edges set aside back into
    // the graph they are drawn from. As a result, GraphML files are written last, whatever their
    // place on the command line.
    for (const TOutput& output : outputs) {
        if (output.Kind == TFormat::GraphMl) continue;
        Write(output, output.Kind == TFormat::Html ? graph : pictured, placement, progress,
              console);
    }
    const auto first = std::find_if(outputs.begin(), outputs.end(),
                                    [](const TOutput& o) { return o.Kind == TFormat::GraphMl; });
    if (first == outputs.end()) return;
    // Done once for all GraphML outputs, as SetAside is moved from and cannot be put back again.
    // An error message for it names the first of them.
    InStep("", "out of memory while writing " + Quoted(first->Path),
           [&] { PutBack(graph, std::move(laid.SetAside)); });
    for (const TOutput& output : outputs) {
        if (output.Kind == TFormat::GraphMl) Write(output, graph, placement, progress, console);
    }
}

}  // namespace

int RunView(const std::vector<std::string>& arguments, TConsole& console, TConsole& output,
            const ViewLimits& limits) {
    return RunReportingErrors(console, [&] {
        TOptions options;
        TCommandLine::TRead read =
            TCommandLine()
                .Answer("--help")
                .Answer("--version")
                .Flag("--user-item-edges", options.UserItemEdges, TCommandLine::TRepeat::Any)
                .Flag("--all-edges", options.AllEdges, TCommandLine::TRepeat::Any)
                .Read(arguments);
        // Looked at before the file list, so --help and --version work without an input.
        if (read.Answered == "--help") return Answer(console, output, Usage());
        if (read.Answered == "--version")
            return Answer(console, output,
                          "Orbitrelle-view " + ReadFileVersion(ProgramFilePath()) + "\n");
        std::vector<std::string> files = std::move(read.Positional);
        // A wrong command line prints the usage on the console and returns 1, without touching a
        // file.
        if (!read.Fits || files.empty()) {
            console.Write(Usage());
            return 1;
        }
        const std::string input = files[0];
        if (files.size() == 1) {
            RefuseNamingAfter(input, "give the output's name after the input's (orbitrelle-view " +
                                         input + " graph.html)");
            files.push_back(DefaultOutputOf(input));
        }
        std::vector<TOutput> outputs;
        // Starts after the input; there is at least one output by now, the default one if none was
        // named. An unknown extension throws here, before the graph is read, so no output is
        // written for the names before it either.
        for (auto file = files.begin() + 1; file != files.end(); ++file) {
            outputs.push_back({.Path = *file, .Kind = FormatOf(*file)});
        }
        // Comes after the default name has been added, so that one is checked against the input as
        // well, and before Convert opens any output.
        RefuseOverwritingInputs({files.begin() + 1, files.end()}, {input});
        Convert(input, outputs, options, limits, console);
        return 0;
    });
}

}  // namespace orbitrelle
