"""Writes GraphML and the page for a graph document in one run of orbitrelle-view and reads the
GraphML back as an analyst would, with networkx or with igraph, which must find the document's
nodes, edges and labels, a weight on every edge, and each node's place and both its groups as the
page shows them, numbered so that no user group and item group share a number.

    python3 check_graphml.py networkx|igraph VIEWER GRAPH.xml OUTPUT_DIR

With igraph, which Debian packages as python3-igraph, the check is skipped (77) without it.
"""

import array
import base64
import collections
import json
import math
import os
import subprocess
import sys

from graph_document import read_graph_document

SKIP = 77


def page_data(path):
    """The positions (x, y per node) and both groupings the page carries, as lists."""
    with open(path, encoding="utf-8") as file:
        html = file.read()
    start = html.index('id="graph-data">') + len('id="graph-data">')
    data = json.loads(html[start:html.index("</script>", start)])

    def unpack(kind, field):
        if field not in data:
            return None
        values = array.array(kind)
        values.frombytes(base64.b64decode(data[field]))
        return values.tolist()
    return {"positions": unpack("f", "positions"),
            "group": unpack("i", "communities"),
            "rating_group": unpack("i", "ratingCommunities")}


def read_networkx(path):
    """Nodes as {name: data} and edges as [(source, target, data)], each with the document's
    defaults where it leaves a value to them (networkx keeps those apart, in the graph's data)."""
    import networkx
    graph = networkx.read_graphml(path)
    node_default = graph.graph.get("node_default", {})
    edge_default = graph.graph.get("edge_default", {})
    nodes = {name: {**node_default, **data} for name, data in graph.nodes(data=True)}
    edges = [(s, t, {**edge_default, **data}) for s, t, data in graph.edges(data=True)]
    # The README's one line drops the joining edges without the defaults.
    graph.remove_edges_from([(u, v) for u, v, kind in graph.edges(data="kind") if kind == "joining"])
    kept = graph.number_of_edges()
    return nodes, edges, kept


def read_igraph(path):
    """As read_networkx, and the igraph graph itself in place of the edges kept."""
    import igraph
    graph = igraph.Graph.Read_GraphML(path)
    names = graph.vs["id"]
    nodes = {v["id"]: v.attributes() for v in graph.vs}
    edges = [(names[e.source], names[e.target], e.attributes()) for e in graph.es]
    return nodes, edges, graph


def main():
    reader, viewer, graph_file, output_dir = sys.argv[1:5]
    if reader == "igraph":
        try:
            import igraph  # noqa: F401
        except ImportError:
            print("skipped: python3-igraph is not installed")
            return SKIP
    os.makedirs(output_dir, exist_ok=True)
    output = os.path.join(output_dir, "graph.graphml")
    page_file = os.path.join(output_dir, "graph.html")
    subprocess.run([viewer, graph_file, output, page_file], check=True)
    page = page_data(page_file)

    nodes, edges = read_graph_document(graph_file)
    read, edges_read, library_graph = (read_igraph if reader == "igraph" else read_networkx)(output)
    results = []

    def check(ok, what):
        print(("ok - " if ok else "not ok - ") + what)
        results.append(ok)

    def text(value):
        """igraph gives "" for a string a node or edge leaves out, networkx nothing."""
        return value if isinstance(value, str) else ""

    check(len(read) == len(nodes), f"{len(read)} nodes read back, {len(nodes)} in the document")
    check(len(edges_read) == len(edges),
          f"{len(edges_read)} edges read back, {len(edges)} in the document")
    check(all(text(read[name].get("label")) == label for name, label in nodes),
          "every node has its label")
    kinds = {name: ("user" if name.startswith("row_") else
                    "item" if name.startswith("column_") else "other") for name, _ in nodes}
    check(all(read[name].get("kind") == kind for name, kind in kinds.items()),
          "every node has its kind")

    def key(source, target, label):
        return (frozenset((source, target)), label)

    want = collections.Counter(key(s, t, label) for s, t, label, _ in edges)
    got = collections.Counter(key(s, t, text(data.get("label"))) for s, t, data in edges_read)
    check(got == want, "every edge joins its two nodes with its label")
    joining = sum(1 for *_, width in edges if width == 0)
    check(sum(1 for *_, data in edges_read if data.get("kind") == "joining") == joining,
          f"the {joining} joining edges are marked as such")

    def want_weight(data):
        if data.get("kind") == "joining":
            return 0.0
        try:
            value = float(text(data.get("label")).replace(",", "."))
        except ValueError:
            return 1.0
        return value if math.isfinite(value) else 1.0
    weights = [data.get("weight") for *_, data in edges_read]
    check(all(isinstance(w, float) and math.isfinite(w) for w in weights),
          "every edge has a weight")
    check(all(abs(data["weight"] - want_weight(data)) < 1e-9 for *_, data in edges_read),
          "similarity edges weigh their similarity, user-item edges 1, joining edges 0")
    check(all(data.get("line_width") == (0.0 if data.get("kind") == "joining" else 1.0)
              for *_, data in edges_read), "every edge has its line width")

    names = [name for name, _ in nodes]
    positions = page["positions"]
    check(all(abs(read[name].get("x", -1e9) - positions[2 * i]) < 0.01 and
              abs(read[name].get("y", -1e9) - positions[2 * i + 1]) < 0.01
              for i, name in enumerate(names)), "every node has the place the page shows it at")
    for grouping in ("group", "rating_group"):
        values = [read[name].get(grouping) for name in names]
        check(all(isinstance(v, (int, float)) and not math.isnan(v) and v == int(v)
                  for v in values), f"every node has a whole {grouping}")
        groups = page[grouping] or [-1] * len(names)
        check(all(v == groups[i] for i, v in enumerate(values)),
              f"every node has the {grouping} the page gives it, -1 for none")
        of_kind = collections.defaultdict(set)
        for name, v in zip(names, values):
            if v >= 0:
                of_kind[kinds[name]].add(v)
        check(not of_kind["user"] & of_kind["item"], f"no {grouping} is both users' and items'")
    similar = set()
    for s, t, _, width in edges:
        if width != 0 and s[:4] == t[:4] and s[:4] in ("row_", "colu"):
            similar.update((s, t))
    grouped = {name for name in names if read[name]["group"] >= 0}
    check(grouped <= similar and (bool(grouped) or not similar),
          f"{len(grouped)} of the {len(similar)} nodes with similarity edges have a group")

    if isinstance(library_graph, int):
        check(library_graph == len(edges) - joining,
              f"one line drops the joining edges: {library_graph} edges kept")
    elif library_graph is not None:
        # What went wrong before every edge had a weight: Louvain on the weights found singletons.
        analysed = library_graph.copy()
        analysed.delete_edges(analysed.es.select(kind="joining"))
        found = analysed.community_multilevel(weights="weight")
        check(analysed.ecount() == 0 or max(found.sizes()) > 1,
              f"Louvain on the weights finds groups: {len(found)} for {analysed.vcount()} nodes")
        ranks = library_graph.pagerank(weights="weight")
        check(all(math.isfinite(r) for r in ranks), "PageRank on the weights is finite")

    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
