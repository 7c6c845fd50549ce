// Reads a graph document as the viewer does and prints what it took: the seconds, the rate, the
// peak memory and that memory per edge. With --streaming, through the streaming reader alone.
//   read_document [--streaming] GRAPH.xml
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "view/reading/GraphXmlReader.h"

int main(int argc, char** argv) {
    const bool streaming = argc == 3 && std::string_view(argv[1]) == "--streaming";
    if (argc != 2 && !streaming) {
        std::fprintf(stderr, "usage: read_document [--streaming] GRAPH.xml\n");
        return 1;
    }
    const std::string path = argv[argc - 1];
    try {
        const auto start = std::chrono::steady_clock::now();
        const orbitrelle::ViewGraph graph =
            streaming ? orbitrelle::ReadGraphXml([&](const auto& piece) {
                orbitrelle::TRandomAccessFile(path).ReadInChunks(0, piece);
            })
                      : orbitrelle::ReadGraphXmlFile(path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double bytes = static_cast<double>(orbitrelle::TRandomAccessFile(path).Size());
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
        std::printf("%zu nodes, %zu edges, %.2f s, %.0f MB/s, peak %.0f MB, %.1f bytes an edge\n",
                    graph.Nodes.size(), graph.Edges.size(), took.count(),
                    bytes / took.count() / 1e6, peak / 1e6,
                    peak / static_cast<double>(std::max<std::size_t>(graph.Edges.size(), 1)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 2;
    }
    return 0;
}
