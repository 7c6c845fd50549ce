#include "view/RunView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/FileVersion.h"
#include "platform/Paths.h"
#include "program/ProgramRun.h"
#include "view/Communities.h"
#include "view/EViewError.h"
#include "view/GraphLayout.h"
#include "view/GraphMlWriter.h"
#include "view/GraphXmlReader.h"
#include "view/HtmlPageWriter.h"
#include "view/LayoutEdges.h"
#include "view/PictureGraph.h"
#include "view/PngWriter.h"
#include "view/StrongestSimilarityEdges.h"
#include "view/SvgWriter.h"
#include "view/ViewFiles.h"

namespace orbitrelle {

namespace {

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

// What a user asked for, on the standard output: 0, or 2 when it cannot be written.
int Answer(std::string_view text, TConsole& output, std::ostream& log) {
    output.Write(text);
    if (output.WriteError() == 0) return 0;
    log << "Error: cannot write the standard output: " << std::strerror(output.WriteError())
        << '\n';
    return 2;
}

struct Options {
    bool UserItemEdges = false;
    bool AllEdges = false;
};

enum class Format { Html, Svg, Png, GraphMl };

// A file name's one leading dot starts no extension: ".hidden" has none, as its owner meant.
std::string WithoutExtension(std::string_view path) {
    const std::string stem = RemoveFileExt(path);
    return ExtractFileName(stem).empty() ? std::string(path) : stem;
}

Format FormatOf(std::string_view path) {
    const std::string_view extension = path.substr(WithoutExtension(path).size());
    const auto is = [&](std::string_view name) { return SameTextAscii(extension, name); };
    if (is(".html") || is(".htm")) return Format::Html;
    if (is(".svg")) return Format::Svg;
    if (is(".png")) return Format::Png;
    if (is(".graphml")) return Format::GraphMl;
    throw EViewError("cannot write \"" + std::string(path) + "\": the extension \"" +
                     std::string(extension) + "\" is none of .html, .svg, .png, .graphml");
}

std::string DefaultOutputOf(std::string_view input) {
    return WithoutExtension(input) + ".view.html";
}

// Announces and times a phase on the log, when the input is large enough to make it worth it.
class TPhase {
  public:
    TPhase(std::ostream* log, std::string_view what) : FLog(log) {
        if (FLog != nullptr) *FLog << what << " ..." << std::flush;
    }
    // A phase that an error ends leaves its line ended, so the error stands on a line of its
    // own.
    ~TPhase() {
        if (FLog != nullptr) *FLog << '\n' << std::flush;
    }
    TPhase(const TPhase&) = delete;
    TPhase& operator=(const TPhase&) = delete;

    void Done(std::string_view result = {}) {
        if (FLog == nullptr) return;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - FStart;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", took.count());
        *FLog << ' ' << result << (result.empty() ? "" : ", ") << seconds << '\n' << std::flush;
        FLog = nullptr;
    }

  private:
    std::ostream* FLog;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

std::string GroupCounts(const ViewGraph& graph) {
    int users = 0;
    int items = 0;
    for (const ViewNode& node : graph.Nodes) {
        int& count = node.Kind == NodeKind::User ? users : items;
        count = std::max(count, node.Community + 1);
    }
    return std::to_string(users) + " of users, " + std::to_string(items) + " of items";
}

struct TOutput {
    std::string Path;
    Format Kind;
};

void Write(const TOutput& output, const ViewGraph& graph, const GraphPlacement& placement,
           std::ostream* progress, std::ostream& log, std::string& activity) {
    activity = "writing \"" + output.Path + '"';
    TPhase writing(progress, "Writing " + output.Path);
    WriteViewFile(output.Path, [&](const auto& write) {
        std::string bytes;
        switch (output.Kind) {
            case Format::Html:
                AppendHtmlPage(bytes, graph, placement);
                break;
            case Format::Svg:
                AppendSvg(bytes, graph, placement);
                break;
            case Format::Png:
                bytes = RenderPng(graph, placement);
                break;
            case Format::GraphMl:
                WriteGraphMl(graph, placement, write);
                return;
        }
        write(bytes);
    });
    writing.Done();
    log << "Wrote " << output.Path << '\n';
}

// Reads and lays out the graph once for every output. The drawn formats keep to what draws well,
// GraphML keeps every edge; the groups and positions are those of the drawn graph in both, so
// each output is the one a run of its own writes.
void Convert(const std::string& input, const std::vector<TOutput>& outputs, const Options& options,
             const ViewLimits& limits, std::ostream& log, std::string& activity) {
    const auto any = [&](auto is) { return std::any_of(outputs.begin(), outputs.end(), is); };
    const bool graphMl = any([](const TOutput& o) { return o.Kind == Format::GraphMl; });
    const bool drawn = any([](const TOutput& o) { return o.Kind != Format::GraphMl; });
    const bool picture =
        any([](const TOutput& o) { return o.Kind == Format::Svg || o.Kind == Format::Png; });
    std::ostream* progress = ViewFileSize(input) >= kLargeInputBytes ? &log : nullptr;

    const std::size_t mostSimilarityEdges =
        options.AllEdges ? kEverySimilarityEdge : limits.MostSimilarityEdges;
    activity = "reading \"" + input + '"';
    TPhase reading(progress, "Reading " + input);
    ViewGraph graph;
    try {
        graph = ReadGraphXmlFile(input, graphMl ? kEverySimilarityEdge : mostSimilarityEdges);
    } catch (const EViewError& error) {
        if (error.Line() == 0) throw EViewError(input + ": " + error.what());
        throw EViewError(input + ':' + std::to_string(error.Line()) + ": " + error.what());
    }
    reading.Done(std::to_string(graph.Nodes.size()) + " nodes, " +
                 std::to_string(graph.Edges.size()) + " edges");
    TLeftOutEdges leftOut;
    if (graphMl) leftOut = TakeOutWeakestSimilarityEdges(graph, mostSimilarityEdges);
    if (graph.LeftOutEdges > 0 && drawn) {
        log << "Left out the " << graph.LeftOutEdges << " weakest similarity edges, keeping the "
            << mostSimilarityEdges << " strongest: more are too many to draw (--all-edges keeps "
            << "them all)\n";
    }

    activity = "finding groups of similar nodes";
    TPhase grouping(progress, "Finding groups of similar nodes");
    FindCommunities(graph);
    grouping.Done(GroupCounts(graph));

    activity = "laying out the graph";
    TPhase laying(progress, "Laying out the graph");
    const GraphPlacement placement = LayOutGraph(graph);
    laying.Done();

    ViewGraph pictured;
    if (picture) {
        pictured = PictureOf(graph, options.UserItemEdges);
        if (const std::size_t left = graph.Edges.size() - pictured.Edges.size(); left > 0) {
            log << "The picture leaves out the " << left << " user-item edges, more than "
                << kAllUserItemEdgesUpTo << " (--user-item-edges draws them)\n";
        }
    }
    for (const TOutput& output : outputs) {
        if (output.Kind == Format::GraphMl) continue;
        Write(output, output.Kind == Format::Html ? graph : pictured, placement, progress, log,
              activity);
    }
    if (!graphMl) return;
    PutBack(graph, std::move(leftOut));
    for (const TOutput& output : outputs) {
        if (output.Kind == Format::GraphMl)
            Write(output, graph, placement, progress, log, activity);
    }
}

}  // namespace

int RunView(const std::vector<std::string>& arguments, std::ostream& log, TConsole& output,
            const ViewLimits& limits) {
    Options options;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (argument == "--help") return Answer(Usage(), output, log);
        if (argument == "--version")
            return Answer("Orbitrelle-view " + ReadFileVersion(ProgramFilePath()) + "\n", output,
                          log);
        if (argument == "--user-item-edges") {
            options.UserItemEdges = true;
        } else if (argument == "--all-edges") {
            options.AllEdges = true;
        } else if (argument.starts_with("--")) {
            log << Usage();
            return 1;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        log << Usage();
        return 1;
    }
    std::string activity;
    try {
        const std::string input = files[0];
        if (files.size() == 1) files.push_back(DefaultOutputOf(input));
        std::vector<TOutput> outputs;
        for (auto file = files.begin() + 1; file != files.end(); ++file) {
            outputs.push_back({.Path = *file, .Kind = FormatOf(*file)});
        }
        RefuseOverwritingInputs({files.begin() + 1, files.end()}, {input});
        Convert(input, outputs, options, limits, log, activity);
        return 0;
    } catch (const std::bad_alloc&) {
        log << "Error: out of memory while " << activity << '\n';
        return 2;
    } catch (const EViewError& error) {
        log << "Error: " << error.what() << '\n';
        return 2;
    } catch (const Exception& error) {
        log << "Error: " << DescribeError(error) << '\n';
        return 2;
    } catch (const std::exception& error) {
        // Only a fault of the program itself gets here; it is no statement about the input.
        log << "Error: internal error: " << error.what() << '\n';
        return 2;
    }
}

}  // namespace orbitrelle
