#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "view/GraphPlacement.h"
#include "view/ViewGraph.h"

namespace orbitrelle {

// A graph laid out by Graphviz: neato for up to kNeatoLimit nodes, sfdp above. Every edge shapes
// the layout, joining edges included; joining edges are invisible in the rendering.
// Nodes are ellipses sized to their labels, filled and outlined in their colours, kept from
// overlapping. Raises EViewError when Graphviz fails.
class TGraphLayout {
  public:
    static constexpr int kNeatoLimit = 400;

    explicit TGraphLayout(const ViewGraph& graph);
    ~TGraphLayout();
    TGraphLayout(const TGraphLayout&) = delete;
    TGraphLayout& operator=(const TGraphLayout&) = delete;

    // The engine for a graph of that many nodes: "neato" or "sfdp".
    static std::string_view EngineFor(std::size_t nodeCount) noexcept {
        return nodeCount <= kNeatoLimit ? "neato" : "sfdp";
    }

    // The node positions, with a margin around the drawing.
    const GraphPlacement& Placement() const noexcept { return FPlacement; }

    // The drawing as PNG bytes from Graphviz's cairo renderer at 96 dpi, shrunk to at most 3,840
    // pixels a side.
    // Raises EViewError when the renderer fails.
    std::string RenderPng();

  private:
    struct Graphviz;

    std::unique_ptr<Graphviz> FGraphviz;
    GraphPlacement FPlacement;
};

}  // namespace orbitrelle
