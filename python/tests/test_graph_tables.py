"""The node and edge tables, networkx and the inline page say what the document says."""

import base64
import gzip
import html
import re
import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest

import orbitrelle
from orbitrelle._graph import _gzip


def test_tables_agree_with_the_document(rating_list):
    graph = orbitrelle.graph(rating_list, user="who", item="what", value="stars", threshold=0.2,
                             neighbours=0, progress=False)
    root = ElementTree.fromstring(graph.document.replace(b"xlink:", b""))
    nodes = root.findall("./graph/node")
    assert list(graph.nodes["name"]) == [n.get("name") for n in nodes]
    assert list(graph.nodes["label"]) == [n.findtext("label") for n in nodes]
    assert set(graph.nodes["kind"]) == {"user", "item"}
    assert (graph.nodes["kind"] == "user").sum() == sum(n.get("name").startswith("row_")
                                                        for n in nodes)
    names = list(graph.nodes["name"])
    edges = root.findall("./graph/edge")
    assert [(names[s], names[t]) for s, t in zip(graph.edges["source"], graph.edges["target"])] \
        == [(e.get("source"), e.get("target")) for e in edges]
    similarity = graph.edges["similarity"].notna()
    assert list(graph.edges.loc[similarity, "label"]) == [
        float(e.findtext("label")) for e in edges if e.get("source")[:3] == e.get("target")[:3]
        and e.find("style/line").get("linewidth") != "0"]
    # Every grouped node has a similarity edge; degrees count the drawn edges.
    drawn = graph.edges[graph.edges["kind"] != "joining"]
    assert graph.nodes["degree"].sum() == 2 * len(drawn)
    grouped = set(graph.nodes.index[graph.nodes["group"] >= 0])
    assert grouped == set(graph.edges.loc[similarity, "source"]) | set(
        graph.edges.loc[similarity, "target"])
    assert graph.nodes[["x", "y"]].notna().all(axis=None)


def test_networkx_counts(rating_list):
    graph = orbitrelle.graph(rating_list, user="who", item="what", value="stars", threshold=0.2,
                             progress=False)
    network = graph.to_networkx()
    assert network.number_of_nodes() == len(graph.nodes)
    assert network.number_of_edges() == len(graph.edges)
    kinds = graph.edges["kind"].value_counts()
    for kind, count in kinds.items():
        assert sum(1 for *_, k in network.edges(data="kind") if k == kind) == count
    assert sum(1 for *_, s in network.edges(data="similarity") if s is not None) \
        == graph.edges["similarity"].notna().sum()


def test_inline_view_is_the_page_in_a_sandboxed_frame(rating_list):
    graph = orbitrelle.graph(rating_list, user="who", item="what", value="stars", progress=False)
    shown = graph._repr_mimebundle_()["text/html"]
    frame = re.fullmatch(r'<iframe ([^>]*) srcdoc="([^"]*)"></iframe><img [^>]*src="data:image/png;'
                         r'base64,([^"]*)">', shown)
    assert frame and 'sandbox="allow-scripts' in frame.group(1)
    assert "allow-same-origin" not in frame.group(1)
    packed = re.search(r'<script type="application/octet-stream" id="packed-page">([^<]*)<',
                       html.unescape(frame.group(2)))
    assert gzip.decompress(base64.b64decode(packed.group(1))).decode() == graph.page()
    # The picture below it, for where no script runs, is the graph's PNG as a preview, also
    # in the bundle.
    assert base64.b64decode(frame.group(3)) == graph.png(most_pixels=600) == \
        graph._repr_mimebundle_()["image/png"]


@pytest.mark.parametrize("size", [0, 1, 999, 1000, 1001, 2000, 4321])
def test_the_page_packed_in_pieces_unpacks_whole(size):
    # Text that repeats, as a page does, then bytes that do not, across pieces of 1000.
    noise = np.random.default_rng(size).integers(0, 256, size, dtype=np.uint8).tobytes()
    data = (b"<p>a page</p>" * 200)[:size // 2] + noise[:size - size // 2]
    assert gzip.decompress(_gzip(data, piece=1000)) == data


def test_neighbours_strongest_first(rating_list):
    graph = orbitrelle.graph(rating_list, user="who", item="what", value="stars", threshold=0.1,
                             neighbours=0, progress=False)
    user = graph.nodes.loc[graph.nodes["degree"].idxmax(), "label"]
    similar = graph.neighbours(user, "user")
    assert len(similar) > 0
    assert list(similar["similarity"]) == sorted(similar["similarity"], reverse=True)
    assert set(similar["label"]) <= set(graph.nodes.loc[graph.nodes["kind"] == "user", "label"])
