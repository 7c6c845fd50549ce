#pragma once

#include <graphviz/cgraph.h>

#include <string>
#include <string_view>
#include <vector>

#include "view/ViewGraph.h"

namespace orbitrelle {

// A Graphviz graph of a graph's nodes, node i named "ni" and labelled with node i's label as it
// is (no backslash sequences), in the node style the layout and the PNG share; edges and further
// attributes are the caller's. Laid out at most once; freed with its layout. Building it costs a
// Graphviz node per node. Raises EViewError when Graphviz fails, with Graphviz's reason.
class TGraphvizGraph {
  public:
    explicit TGraphvizGraph(const ViewGraph& graph);
    ~TGraphvizGraph();
    TGraphvizGraph(const TGraphvizGraph&) = delete;
    TGraphvizGraph& operator=(const TGraphvizGraph&) = delete;

    Agraph_t* Graph() const noexcept { return FGraph; }
    Agnode_t* Node(std::uint32_t index) const { return FNodes[index]; }
    const std::vector<Agnode_t*>& Nodes() const noexcept { return FNodes; }

    // Declares an attribute of the graph (AGRAPH), its nodes (AGNODE) or its edges (AGEDGE) with
    // its default; the result sets it on one object with Set.
    Agsym_t* Declare(int kind, const char* name, std::string_view defaultValue);
    static void Set(void* object, Agsym_t* attribute, std::string_view value);
    Agedge_t* AddEdge(std::uint32_t source, std::uint32_t target);

    // Runs a Graphviz layout engine ("neato", "sfdp", "nop2", ...).
    void LayOut(std::string_view engine);
    // The laid-out graph in a Graphviz output format ("png:cairo", ...).
    std::string Render(const char* format);

  private:
    Agraph_t* FGraph = nullptr;
    std::vector<Agnode_t*> FNodes;
    bool FLaidOut = false;
};

}  // namespace orbitrelle
