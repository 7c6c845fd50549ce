"""The graph of users and items as orbitrelle makes it, and as orbitrelle-view shows it."""

import base64
import csv
import html
import os
import struct
import zlib
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pandas as pd

from . import _orbitrelle
from ._progress import Progress
from ._ratings import ratings as _ratings
from ._similarities import similarities as _similarities

_SAVED = {".xml": "document", ".html": "page", ".htm": "page", ".svg": "svg", ".png": "png",
          ".graphml": "graphml"}

# Replaces the frame's document by the page packed in it (base64 of gzip), nothing fetched.
_UNPACK_PAGE = """(async () => {
  const text = atob(document.getElementById('packed-page').textContent);
  const bytes = new Uint8Array(text.length);
  for (let k = 0; k < text.length; k += 1) bytes[k] = text.charCodeAt(k);
  const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  const page = await new Response(unpacked).text();
  document.open();
  document.write(page);
  document.close();
})();"""


_GZIP_PIECE = 1 << 20


def _gzip(data, piece=_GZIP_PIECE):
    """gzip of the bytes at level 1, without name or time, its pieces deflated side by side
    (zlib lets go of Python's lock): every piece but the last ends on a byte boundary (a sync
    flush), so that the pieces joined are one deflate stream. A piece starts without the window
    of the one before, which at this level makes the text no longer."""
    view = memoryview(data)
    starts = range(0, max(len(view), 1), piece)

    def deflated(start):
        compressor = zlib.compressobj(1, zlib.DEFLATED, -zlib.MAX_WBITS)
        last = start + piece >= len(view)
        return (compressor.compress(view[start:start + piece])
                + compressor.flush(zlib.Z_FINISH if last else zlib.Z_SYNC_FLUSH))

    with ThreadPoolExecutor(min(len(starts), os.cpu_count() or 1)) as pool:
        pieces = list(pool.map(deflated, starts))
    # The header with no flags and time 0, the fastest level's code, a Unix system.
    return (b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x04\x03" + b"".join(pieces)
            + struct.pack("<II", zlib.crc32(view), len(view) & 0xFFFFFFFF))


def _similarity_input(given, names, side, data, measure, progress):
    """The names of the rows and columns of a similarity matrix and its values."""
    if given is None:
        given = _similarities(data, side, measure=measure, progress=progress)
    if isinstance(given, pd.DataFrame):
        values = given.to_numpy(dtype=np.float64, na_value=np.nan)
        return ([str(n) for n in given.index], [str(n) for n in given.columns],
                np.ascontiguousarray(values))
    values = np.ascontiguousarray(np.asarray(given, dtype=np.float64))
    if values.ndim != 2:
        raise ValueError(f"{side}_sims: a similarity matrix has two dimensions, not {values.ndim}")
    rows = names[:values.shape[0]] + [str(k) for k in range(len(names), values.shape[0])]
    columns = names[:values.shape[1]] + [str(k) for k in range(len(names), values.shape[1])]
    return rows, columns, values


def graph(data, users_sims=None, items_sims=None, *, threshold=0.5, neighbours=10, show=True,
          measure="cosine", name="ratings", all_edges=False, progress=True, **forms):
    """The graph that ``orbitrelle`` makes of the ratings and the two similarity matrices.

    ``data`` and ``forms`` are those of ``orbitrelle.ratings``. ``users_sims`` and
    ``items_sims`` are square DataFrames labelled with the names (as ``similarities`` returns
    them) or arrays in the ratings' order; each left out is computed with ``measure``. Only
    similarities above ``threshold`` make edges; a node keeps its ``neighbours`` + 1 largest
    similarities, its own included (0: no limit); ``show`` keeps the users and items without
    similarity edges that rate or are rated by the rest. ``name`` is the graph's id. The page
    and pictures keep the million strongest similarity edges unless ``all_edges``.
    """
    converted = _ratings(data, progress=progress, **forms)
    users = _similarity_input(users_sims, converted.users, "users", converted, measure, progress)
    items = _similarity_input(items_sims, converted.items, "items", converted, measure, progress)
    with Progress(progress) as shown:
        document = _orbitrelle.graph_document(converted._native, *users, *items, threshold,
                                              int(neighbours), bool(show), name,
                                              shown.callback())
    return Graph(document, all_edges=all_edges, progress=progress)


def _list_text(given, columns=None):
    """The bytes of a list file: the file's own at a path, else the table's rows as CSV."""
    if isinstance(given, (str, bytes, os.PathLike)):
        with open(given, "rb") as file:
            return file.read()
    table = given if columns is None else given[list(columns)]
    return table.to_csv(index=False, quoting=csv.QUOTE_NONNUMERIC).encode("utf-8")


def graph_from_lists(data, users_top, items_top, *, threshold=0.5, neighbours=10, show=True,
                     accept_cut_lists=False, name="ratings", user="user", item="item",
                     value="value", all_edges=False, progress=True):
    """The graph that ``orbitrelle --lists`` makes of a rating list and two top-K lists,
    never holding a users x users matrix.

    ``data`` is a DataFrame of rating rows (columns named by ``user``, ``item``, ``value``; the
    nodes numbered in the order they first appear) or the path of a rating list file;
    ``users_top`` and ``items_top`` are tables as ``similarities(..., top=K)`` returns them
    (node, neighbour, similarity) or paths of the lists ``orbitrelle-sims --top`` writes. The
    other arguments are those of ``graph``; ``accept_cut_lists`` decides by what lists cut
    short hold, as the program's --accept-cut-lists.
    """
    ratings = _list_text(data, None if isinstance(data, (str, bytes, os.PathLike))
                         else (user, item, value))
    with Progress(progress) as shown:
        document = _orbitrelle.lists_document(ratings, _list_text(users_top),
                                              _list_text(items_top), threshold, int(neighbours),
                                              bool(show), bool(accept_cut_lists), name,
                                              shown.callback())
    return Graph(document, all_edges=all_edges, progress=progress)


class Graph:
    """A graph document with its nodes grouped and laid out as the viewer draws them.

    ``nodes``: a table a node, in document order (name, label, kind, group, x, y, degree);
    ``edges``: a table an edge (source and target as node positions, kind, similarity as the
    document writes it). Shown in a notebook as the viewer's page itself.
    """

    def __init__(self, document, *, all_edges=False, progress=True):
        self.document = bytes(document)
        self._all_edges = bool(all_edges)
        most = np.iinfo(np.uint64).max if all_edges else _orbitrelle.MOST_DRAWN_SIMILARITY_EDGES
        with Progress(progress) as shown:
            self._view = _orbitrelle.View(self.document, int(most), shown.callback())
        self._page = None
        self._frame = None
        edges = self._view.edges()
        self.edges = pd.DataFrame({
            "source": edges["source"],
            "target": edges["target"],
            "kind": pd.Categorical.from_codes(edges["kind"], _orbitrelle.EDGE_KINDS),
            "similarity": edges["weight"],
        })
        nodes = self._view.nodes()
        drawn = self.edges[self.edges["kind"] != "joining"]
        degree = np.bincount(np.concatenate([drawn["source"].to_numpy(),
                                             drawn["target"].to_numpy()]),
                             minlength=len(nodes["name"]))
        self.nodes = pd.DataFrame({
            "name": nodes["name"],
            "label": nodes["label"],
            "kind": pd.Categorical.from_codes(nodes["kind"], _orbitrelle.NODE_KINDS),
            "group": nodes["group"],
            "x": nodes["x"],
            "y": nodes["y"],
            "degree": degree,
        })
        similarity_edges = self.edges["kind"].isin(["among-users", "among-items"])
        self.edges.loc[~similarity_edges, "similarity"] = np.nan

    def __getstate__(self):
        # The document is the graph: what is laid out from it is laid out again, the same.
        return {"document": self.document, "all_edges": self._all_edges}

    def __setstate__(self, state):
        self.__init__(state["document"], all_edges=state["all_edges"], progress=False)

    @classmethod
    def read(cls, path, **options):
        """The graph of a GraphXML document file."""
        with open(path, "rb") as file:
            return cls(file.read(), **options)

    @property
    def left_out_edges(self):
        """Similarity edges the page and pictures leave out, the weakest, past the million."""
        return self._view.left_out_edges

    def page(self):
        """The viewer's page: one self-contained HTML file that loads nothing."""
        if self._page is None:
            self._page = self._view.page().decode("utf-8")
        return self._page

    def svg(self, user_item_edges=False):
        return self._view.svg(user_item_edges).decode("utf-8")

    def png(self, user_item_edges=False):
        return self._view.png(user_item_edges)

    def graphml(self):
        """GraphML of every edge of the document, with each node's place and group, as the
        viewer writes it."""
        return self._view.graphml()

    def save(self, path, user_item_edges=False):
        """Writes the graph to path in the form of its extension: .xml the GraphXML document,
        .html the page, .svg, .png, .graphml. The file is replaced whole or left as it was."""
        extension = os.path.splitext(os.fspath(path))[1].lower()
        if extension not in _SAVED:
            raise ValueError(f'cannot write "{path}": the extension "{extension}" is none of '
                             + ", ".join(_SAVED))
        form = _SAVED[extension]
        if form == "document":
            content = self.document
        elif form == "page":
            content = self.page().encode("utf-8")
        elif form in ("svg", "png"):
            content = getattr(self._view, form)(user_item_edges)
        else:
            content = self.graphml()
        _orbitrelle.write_file(os.fspath(path), content)

    def neighbours(self, label, kind=None):
        """The similar neighbours of the node of that label (and kind, where the label is both
        a user's and an item's), strongest first."""
        chosen = self.nodes[(self.nodes["label"] == label)
                            & ((self.nodes["kind"] == kind) if kind else True)]
        if len(chosen) != 1:
            raise KeyError(f"{len(chosen)} nodes labelled {label!r}")
        node = chosen.index[0]
        similar = self.edges[self.edges["similarity"].notna()
                             & ((self.edges["source"] == node) | (self.edges["target"] == node))]
        other = np.where(similar["source"] == node, similar["target"], similar["source"])
        return pd.DataFrame({"label": self.nodes["label"].to_numpy()[other],
                             "similarity": similar["similarity"].to_numpy()}) \
            .sort_values("similarity", ascending=False, kind="stable").reset_index(drop=True)

    def to_networkx(self):
        """A networkx Graph: a node a node (label, kind, group, x, y), an edge an edge (kind,
        similarity where it is one)."""
        import networkx as nx
        result = nx.Graph(name=self.document_id)
        for k, row in enumerate(self.nodes.itertuples(index=False)):
            result.add_node(k, name=row.name, label=row.label, kind=row.kind, group=row.group,
                            x=row.x, y=row.y)
        for row in self.edges.itertuples(index=False):
            attributes = {"kind": row.kind}
            if not np.isnan(row.similarity):
                attributes["similarity"] = row.similarity
            result.add_edge(int(row.source), int(row.target), **attributes)
        return result

    @property
    def document_id(self):
        start = self.document.find(b'<graph id="')
        end = self.document.find(b'"', start + 11)
        return html.unescape(self.document[start + 11:end].decode("utf-8"))

    def _repr_html_(self):
        # The page in a frame of its own: its content security policy and script stay its own,
        # it loads nothing, and the sandbox keeps it from the notebook. Browsers are slow to
        # parse a long attribute, so the frame holds the page compressed, in an inert script
        # element, and writes it out itself: a third of the text, and of the time to show.
        # Made once: a notebook may ask again to show the same graph.
        if self._frame is None:
            packed = base64.b64encode(_gzip(self._view.page())).decode("ascii")
            # Base64 has nothing to escape in an attribute: only what surrounds it is escaped.
            before = html.escape('<!DOCTYPE html><meta charset="utf-8"><script '
                                 'type="application/octet-stream" id="packed-page">')
            after = html.escape("</script><script>" + _UNPACK_PAGE + "</script>")
            self._frame = ('<iframe class="orbitrelle-graph" sandbox="allow-scripts '
                           'allow-downloads" style="width: 100%; height: 640px; border: 1px solid '
                           '#ddd;" srcdoc="' + before + packed + after + '"></iframe>')
        return self._frame

    def _repr_mimebundle_(self, include=None, exclude=None):
        return {"text/html": self._repr_html_(), "text/plain": repr(self)}

    def __repr__(self):
        kinds = self.nodes["kind"].value_counts()
        return (f"<orbitrelle.Graph {self.document_id!r}: {kinds.get('user', 0)} users, "
                f"{kinds.get('item', 0)} items, {len(self.edges)} edges>")
