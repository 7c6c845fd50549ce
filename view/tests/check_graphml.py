"""Writes GraphML for a graph document with orbitrelle-view and reads it back with networkx,
which must find the document's nodes, edges and labels.

    python3 check_graphml.py VIEWER GRAPH.xml OUTPUT_DIR
"""

import collections
import os
import subprocess
import sys

import networkx

from graph_document import read_graph_document


def main():
    viewer, graph_file, output_dir = sys.argv[1:4]
    os.makedirs(output_dir, exist_ok=True)
    output = os.path.join(output_dir, "graph.graphml")
    subprocess.run([viewer, graph_file, output], check=True)

    nodes, edges = read_graph_document(graph_file)
    graph = networkx.read_graphml(output)
    results = []

    def check(ok, what):
        print(("ok - " if ok else "not ok - ") + what)
        results.append(ok)

    check(graph.number_of_nodes() == len(nodes),
          f"{graph.number_of_nodes()} nodes read back, {len(nodes)} in the document")
    check(graph.number_of_edges() == len(edges),
          f"{graph.number_of_edges()} edges read back, {len(edges)} in the document")
    check(all(graph.nodes[name].get("label") == label for name, label in nodes),
          "every node has its label")
    check(all(graph.nodes[name].get("kind") == ("user" if name.startswith("row_") else
                                                "item" if name.startswith("column_") else "other")
              for name, _ in nodes), "every node has its kind")

    def key(source, target, label):
        return (frozenset((source, target)), label)

    want = collections.Counter(key(s, t, label) for s, t, label, _ in edges)
    got = collections.Counter(key(s, t, data.get("label", ""))
                              for s, t, data in graph.edges(data=True))
    check(got == want, "every edge joins its two nodes with its label")
    joining = sum(1 for *_, width in edges if width == 0)
    check(sum(1 for *_, data in graph.edges(data=True) if data.get("kind") == "joining") == joining,
          f"the {joining} joining edges are marked as such")
    check(all(abs(data["weight"] - float(data["label"].replace(",", "."))) < 1e-9
              for *_, data in graph.edges(data=True) if data.get("label")),
          "labelled edges weigh their similarity")

    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
