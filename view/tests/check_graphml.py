"""Writes GraphML and the page for a graph document in one run of orbitrelle-view and reads the
GraphML back with networkx, which must find the document's nodes, edges and labels, and each
node's place and group as the page shows them.

    python3 check_graphml.py VIEWER GRAPH.xml OUTPUT_DIR
"""

import array
import base64
import collections
import json
import os
import subprocess
import sys

import networkx

from graph_document import read_graph_document


def page_data(path):
    """The positions (x, y per node) and groups the page carries, as lists."""
    with open(path, encoding="utf-8") as file:
        html = file.read()
    start = html.index('id="graph-data">') + len('id="graph-data">')
    data = json.loads(html[start:html.index("</script>", start)])

    def unpack(kind, text):
        values = array.array(kind)
        values.frombytes(base64.b64decode(text))
        return values.tolist()
    return {"positions": unpack("f", data["positions"]),
            "communities": unpack("i", data["communities"]) if "communities" in data else None}


def main():
    viewer, graph_file, output_dir = sys.argv[1:4]
    os.makedirs(output_dir, exist_ok=True)
    output = os.path.join(output_dir, "graph.graphml")
    page_file = os.path.join(output_dir, "graph.html")
    subprocess.run([viewer, graph_file, output, page_file], check=True)
    page = page_data(page_file)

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

    names = [name for name, _ in nodes]
    positions = page["positions"]
    check(all(abs(graph.nodes[name].get("x", -1e9) - positions[2 * i]) < 0.01 and
              abs(graph.nodes[name].get("y", -1e9) - positions[2 * i + 1]) < 0.01
              for i, name in enumerate(names)), "every node has the place the page shows it at")
    groups = page["communities"] or [-1] * len(names)
    check(all(graph.nodes[name].get("group", -1) == groups[i] for i, name in enumerate(names)),
          "every node has the group the page colours it by, and a node in none has none")
    similar = set()
    for s, t, _, width in edges:
        if width != 0 and s[:4] == t[:4] and s[:4] in ("row_", "colu"):
            similar.update((s, t))
    grouped = {name for name in names if "group" in graph.nodes[name]}
    check(grouped <= similar and (bool(grouped) or not similar),
          f"{len(grouped)} of the {len(similar)} nodes with similarity edges have a group")

    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
