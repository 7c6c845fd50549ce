"""The graph of users and items as orbitrelle makes it, and as orbitrelle-view shows it."""

from __future__ import annotations

import base64
import csv
import html
import io
import os
import struct
import zlib
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Optional, Sequence, Union

import numpy as np
import pandas as pd

from . import _orbitrelle
from ._progress import Progress
from ._checks import choice, flag, is_path, real, refuse_dask, text, whole
from ._ratings import RatingsData, _column, _names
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

# The picture shown with the page in a notebook, for where no script runs: a preview at most
# this many pixels a side (its legend kept whole), a few hundred kB at the ml1m shape; left out
# above so many drawn edges (the user-item edges are not drawn), whose drawing takes seconds, or
# when it weighs more than the last figure beside the page.
_SHOWN_PICTURE_PIXELS = 600
_MOST_SHOWN_PICTURE_EDGES = 100_000
_MOST_SHOWN_PICTURE_BYTES = 2 << 20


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


def _similarity_input(given, converted, side, measure, progress):
    """The names of the rows and columns of a similarity matrix and its values."""
    name = f"{side}_sims"
    refuse_dask(name, given)
    if given is None:
        given = _similarities(converted, side, measure=measure, progress=progress)
    if isinstance(given, pd.DataFrame):
        values = given.to_numpy(dtype=np.float64, na_value=np.nan)
        return (_names(given.index), _names(given.columns), np.ascontiguousarray(values))
    if not isinstance(given, np.ndarray):
        raise TypeError(f"{name}: expected a DataFrame or a numpy array, got "
                        f"{type(given).__name__}")
    values = np.ascontiguousarray(given, dtype=np.float64)
    count = len(converted.ids(side))
    if values.shape != (count, count):
        raise ValueError(f"{name}: an array of similarities is {side} x {side} in the ratings' "
                         f"order, {count} x {count} here, not "
                         + " x ".join(str(n) for n in values.shape))
    names = _names(converted.ids(side))
    return names, names, values


def _graph_options(threshold, neighbours, show, name):
    """The options orbitrelle takes on its command line, checked as it checks them."""
    return (real("threshold", threshold), whole("neighbours", neighbours, -2**31, 2**31 - 1),
            flag("show", show), text("name", name))


def graph(data: RatingsData, users_sims: Optional[Union[pd.DataFrame, np.ndarray]] = None,
          items_sims: Optional[Union[pd.DataFrame, np.ndarray]] = None, *,
          threshold: float = 0.5, neighbours: int = 10, show: bool = True,
          measure: str = "cosine", name: str = "ratings", all_edges: bool = False,
          user: Optional[Any] = None, item: Optional[Any] = None, value: Optional[Any] = None,
          users: Optional[Sequence[Any]] = None, items: Optional[Sequence[Any]] = None,
          matrix: bool = False, progress: bool = True) -> Graph:
    """The graph that ``orbitrelle`` makes of the ratings and the two similarity matrices.

    ``data`` and ``user`` to ``matrix`` are those of ``orbitrelle.ratings``. ``users_sims``
    and ``items_sims`` are square DataFrames labelled with the ids (as ``similarities`` returns
    them) or arrays in the ratings' order (users x users, items x items); each left out is
    computed with ``measure``. Only similarities above ``threshold`` make edges; a node keeps
    its ``neighbours`` + 1 largest similarities, its own included (0: no limit); ``show``
    (True or False) keeps the users and items without similarity edges that rate or are rated
    by the rest. ``name`` is the graph's id. The page and pictures keep the million strongest
    similarity edges unless ``all_edges``.
    """
    options = _graph_options(threshold, neighbours, show, name)
    all_edges = flag("all_edges", all_edges)
    converted = _ratings(data, user=user, item=item, value=value, users=users, items=items,
                         matrix=matrix, progress=progress)
    users = _similarity_input(users_sims, converted, "users", measure, progress)
    items = _similarity_input(items_sims, converted, "items", measure, progress)
    with Progress(progress) as shown:
        document = _orbitrelle.graph_document(converted._native, *users, *items, *options,
                                              shown.callback())
    made = Graph(document, all_edges=all_edges, progress=progress)
    made._take_ids(converted.users, converted.items)
    made._take_similarities("among-users", *users)
    made._take_similarities("among-items", *items)
    return made


def _codes(column):
    """The codes of a column's values in the order of their first appearance (-1 for a missing
    one), as int32, and the text of each value, as the module names ids."""
    codes, uniques = pd.factorize(column, sort=False)
    return _names(uniques), codes.astype(np.int32, copy=False)


def _header(names):
    """The header line that a list file of these columns starts with."""
    line = io.StringIO()
    csv.writer(line, quoting=csv.QUOTE_NONNUMERIC, lineterminator="").writerow(
        [str(name) for name in names])
    return line.getvalue()


def _list_input(name, given, columns=None):
    """A list for the lists' readers: a file's own bytes at a path, else the table's rows as
    columns (ids, values), read as its CSV would be without writing it; the bytes of its CSV
    only for values that are text, whose words a number's error quotes."""
    refuse_dask(name, given)
    if is_path(given):
        with open(given, "rb") as file:
            return file.read()
    if not isinstance(given, pd.DataFrame):
        raise TypeError(f"{name}: expected a DataFrame or a path, got {type(given).__name__}")
    table = given if columns is None else given[list(columns)]
    if table.shape[1] < 3 or not _numeric(table.iloc[:, 2].dtype):
        return table.to_csv(index=False, quoting=csv.QUOTE_NONNUMERIC).encode("utf-8")
    values = np.ascontiguousarray(table.iloc[:, 2].to_numpy(dtype=np.float64, na_value=np.nan))
    return (*_codes(table.iloc[:, 0]), *_codes(table.iloc[:, 1]), values,
            _header(table.columns[:3]))


# What labels nodes: a Series by id, a DataFrame of id and label, or a label file.
Labels = Union[pd.Series, pd.DataFrame, str, "os.PathLike[str]"]


def _labels_input(name, given):
    """Labels for the lists run: a label file's bytes, or the ids' and labels' texts."""
    if given is None:
        return None
    refuse_dask(name, given)
    if is_path(given):
        with open(given, "rb") as file:
            return file.read()
    if isinstance(given, pd.DataFrame):
        if given.shape[1] < 2:
            raise ValueError(f"{name}: a DataFrame of labels holds the ids and the labels in its "
                             f"first two columns, not {given.shape[1]} column")
        given = pd.Series(given.iloc[:, 1].to_numpy(), index=given.iloc[:, 0])
    if not isinstance(given, pd.Series):
        raise TypeError(f"{name}: expected a Series, a DataFrame or a path, got "
                        f"{type(given).__name__}")
    return _names(given.index), ["" if pd.isna(v) else str(v) for v in given]


def _shown_labels(ids, labels):
    """The label each id's node shows, in node order, where labels are a table; None where
    each shows its id (or a label file's label, unknown here)."""
    if labels is None or is_path(labels):
        return None
    if isinstance(labels, pd.DataFrame):
        labels = pd.Series(labels.iloc[:, 1].to_numpy(), index=labels.iloc[:, 0])
    texts = dict(zip(_names(labels.index), ("" if pd.isna(v) else str(v) for v in labels)))
    return [texts.get(name, name) for name in _names(ids)]


def _numeric(dtype):
    return pd.api.types.is_numeric_dtype(dtype) and not pd.api.types.is_bool_dtype(dtype)


def graph_from_lists(data: Union[pd.DataFrame, str, "os.PathLike[str]"],
                     users_top: Union[pd.DataFrame, str, "os.PathLike[str]"],
                     items_top: Union[pd.DataFrame, str, "os.PathLike[str]"], *,
                     threshold: float = 0.5, neighbours: int = 10, show: bool = True,
                     accept_cut_lists: bool = False, name: str = "ratings",
                     user: Optional[Any] = None, item: Optional[Any] = None,
                     value: Optional[Any] = None, all_edges: bool = False,
                     user_labels: Optional[Labels] = None,
                     item_labels: Optional[Labels] = None, progress: bool = True) -> Graph:
    """The graph that ``orbitrelle --lists`` makes of a rating list and two top-K lists,
    never holding a users x users matrix.

    ``data`` is a DataFrame of rating rows (columns named by ``user``, ``item``, ``value``,
    or found as ``orbitrelle.ratings`` finds them; the nodes numbered in the order they first
    appear) or the path of a rating list file; ``users_top`` and ``items_top`` are tables as
    ``similarities(..., top=K)`` returns them (node, neighbour, similarity) or paths of the
    lists ``orbitrelle-sims --top`` writes. The other arguments are those of ``graph``;
    ``accept_cut_lists`` decides by what lists cut short hold, as the program's
    --accept-cut-lists. ``user_labels`` and ``item_labels`` label the nodes as the program's
    --user-labels and --item-labels: a Series of labels indexed by the ids (such as
    ``movies.set_index("movieId")["title"]``), a DataFrame of ids and labels in its first two
    columns, or the path of a label file; a node without a label is labelled by its id.
    """
    options = _graph_options(threshold, neighbours, show, name)
    accept_cut_lists = flag("accept_cut_lists", accept_cut_lists)
    all_edges = flag("all_edges", all_edges)
    ids = None
    if is_path(data):
        ratings = _list_input("data", data)
    else:
        refuse_dask("data", data)
        if not isinstance(data, pd.DataFrame):
            raise TypeError(f"data: expected a DataFrame or a path, got {type(data).__name__}")
        columns = [_column(data, role, given) for role, given in
                   (("user", user), ("item", item), ("value", value))]
        ratings = _list_input("data", data, columns)
        ids = [pd.Index(pd.unique(data[column])) for column in columns[:2]]
    with Progress(progress) as shown:
        document = _orbitrelle.lists_document(ratings, _list_input("users_top", users_top),
                                              _list_input("items_top", items_top), *options[:3],
                                              accept_cut_lists, options[3], shown.callback(),
                                              _labels_input("user_labels", user_labels),
                                              _labels_input("item_labels", item_labels))
    made = Graph(document, all_edges=all_edges, progress=progress)
    if ids is not None:
        made._take_ids(*ids, tuple(_shown_labels(found, labels) for found, labels in
                                   zip(ids, (user_labels, item_labels))))
    for kind, table in (("among-users", users_top), ("among-items", items_top)):
        if isinstance(table, pd.DataFrame):
            made._take_listed(kind, table)
    return made


class Graph:
    """A graph document with its nodes grouped and laid out as the viewer draws them.

    ``nodes``: a table a node, in document order (name, id, label, kind, group, x, y,
    degree); ``edges``: a table an edge (source and target as node positions, kind, the
    similarity in full for a similarity edge, and the label: the similarity as the document
    writes it, to two decimals). Shown in a notebook as the viewer's page itself, with its
    picture for front ends that run no script. Pickles and deep-copies.
    """

    def __init__(self, document: bytes, *, all_edges: bool = False,
                 progress: bool = True) -> None:
        self.document = bytes(document)
        self._all_edges = flag("all_edges", all_edges)
        most = np.iinfo(np.uint64).max if all_edges else _orbitrelle.MOST_DRAWN_SIMILARITY_EDGES
        with Progress(progress) as shown:
            self._view = _orbitrelle.View(self.document, int(most), shown.callback())
        self._page = None
        self._frame = None
        self._png = None
        edges = self._view.edges()
        # Which edges are similarities is the viewer's rule.
        self._similar = edges["similarity_edge"]
        label = np.where(self._similar, edges["weight"], np.nan)
        self.edges = pd.DataFrame({
            "source": edges["source"],
            "target": edges["target"],
            "kind": pd.Categorical.from_codes(edges["kind"], _orbitrelle.EDGE_KINDS),
            "similarity": label,
            "label": label,
        })
        nodes = self._view.nodes()
        self.nodes = pd.DataFrame({
            "name": nodes["name"],
            # A document's nodes know no ids but their labels, until the ratings give theirs.
            "id": nodes["label"],
            "label": nodes["label"],
            "kind": pd.Categorical.from_codes(nodes["kind"], _orbitrelle.NODE_KINDS),
            "group": nodes["group"],
            "x": nodes["x"],
            "y": nodes["y"],
            "degree": nodes["degree"],
        })
        self._ids = None
        self._shown = (None, None)
        # The ids of each kind's nodes by node position, of the kind's dtype.
        self._kind_ids = {}

    def _take_ids(self, users, items, shown=(None, None)):
        """The users' and items' ids in the nodes' id column, of their dtype, the node of an id
        found by its label: the id's text, or where shown gives each id's label (in node order,
        which the kept nodes keep), the first label in order after the node before."""
        self._ids = (users, items)
        self._shown = shown
        for kind, ids, labels in (("user", users, shown[0]), ("item", items, shown[1])):
            chosen = np.flatnonzero(self.nodes["kind"].to_numpy() == kind)
            found = self.nodes["label"].to_numpy()[chosen]
            if labels is None:
                at = pd.Index(_names(ids)).get_indexer(found)
            else:
                at = np.full(len(found), -1)
                k = 0
                for n, label in enumerate(found):
                    while k < len(labels) and labels[k] != label:
                        k += 1
                    if k < len(labels):
                        at[n] = k
                        k += 1
            if (at < 0).any():
                # A label that no id shows (a label file's): the node is known by its label.
                self._kind_ids[kind] = pd.Series(np.where(at >= 0, ids.take(at).astype(object),
                                                          found), index=chosen)
            else:
                self._kind_ids[kind] = pd.Series(ids.take(at), index=chosen)
        parts = list(self._kind_ids.values())
        others = np.flatnonzero(self.nodes["kind"].to_numpy() == "other")
        parts.append(self.nodes["label"].iloc[others])
        parts = [part for part in parts if len(part)]
        if parts:
            # A Series, so that a categorical stays one.
            self.nodes["id"] = pd.concat(parts).sort_index()

    def _take_similarities(self, kind, rows, columns, values):
        """The full similarities of kind's edges from the matrix of rows x columns (names) they
        were made of."""
        chosen = (self.edges["kind"] == kind).to_numpy()
        labels = self.nodes["label"].to_numpy()
        row = pd.Index(rows).get_indexer(labels[self.edges["source"].to_numpy()[chosen]])
        column = pd.Index(columns).get_indexer(labels[self.edges["target"].to_numpy()[chosen]])
        self.edges.loc[chosen, "similarity"] = values[row, column]

    def _take_listed(self, kind, table):
        """The full similarities of kind's edges from the top list they were made of (rows of
        node, neighbour, similarity), a pair found either way round, each node by its id (its
        label where no id is known)."""
        chosen = (self.edges["kind"] == kind).to_numpy()
        ids = np.array(_names(self.nodes["id"]), dtype=object)
        source = ids[self.edges["source"].to_numpy()[chosen]]
        target = ids[self.edges["target"].to_numpy()[chosen]]
        listed = pd.MultiIndex.from_arrays([_names(table.iloc[:, 0]), _names(table.iloc[:, 1])])
        at = listed.get_indexer(pd.MultiIndex.from_arrays([source, target]))
        back = listed.get_indexer(pd.MultiIndex.from_arrays([target, source]))
        at = np.where(at >= 0, at, back)
        values = pd.to_numeric(table.iloc[:, 2], errors="coerce").to_numpy(dtype=np.float64)
        full = self.edges.loc[chosen, "similarity"].to_numpy()
        self.edges.loc[chosen, "similarity"] = np.where(at >= 0, values[at], full)

    def __getstate__(self):
        # The document is the graph: what is laid out from it is laid out again, the same.
        return {"document": self.document, "all_edges": self._all_edges, "ids": self._ids,
                "shown": self._shown,
                "similarities": self.edges["similarity"].to_numpy()}

    def __setstate__(self, state):
        self.__init__(state["document"], all_edges=state["all_edges"], progress=False)
        if state["ids"] is not None:
            self._take_ids(*state["ids"], state.get("shown", (None, None)))
        self.edges["similarity"] = state["similarities"]

    @classmethod
    def read(cls, path: Union[str, "os.PathLike[str]"], **options: Any) -> Graph:
        """The graph of a GraphXML document file."""
        with open(path, "rb") as file:
            return cls(file.read(), **options)

    @property
    def left_out_edges(self) -> int:
        """Similarity edges the page and pictures leave out, the weakest, past the million."""
        return self._view.left_out_edges

    def page(self) -> str:
        """The viewer's page: one self-contained HTML file that loads nothing."""
        if self._page is None:
            self._page = self._view.page().decode("utf-8")
        return self._page

    def svg(self, user_item_edges: bool = False) -> str:
        """The viewer's SVG picture, as text; the user-item edges drawn with
        ``user_item_edges``."""
        return self._view.svg(flag("user_item_edges", user_item_edges)).decode("utf-8")

    def png(self, user_item_edges: bool = False, most_pixels: Optional[float] = None) -> bytes:
        """The viewer's PNG picture, as bytes; the user-item edges drawn with
        ``user_item_edges``; with ``most_pixels`` the drawing scaled down to at most so many
        pixels a side (a preview; its legend kept as it is)."""
        shown = flag("user_item_edges", user_item_edges)
        if most_pixels is None:
            return self._view.png(shown)
        pixels = real("most_pixels", most_pixels)
        if pixels < 1:
            raise ValueError(f'most_pixels "{most_pixels}" is not at least 1')
        return self._view.png(shown, most_pixels=pixels)

    def graphml(self) -> bytes:
        """GraphML of every edge of the document, with each node's place and group, as the
        viewer writes it."""
        return self._view.graphml()

    def save(self, path: Union[str, "os.PathLike[str]"],
             user_item_edges: bool = False) -> None:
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

    def neighbours(self, node: Any, kind: Optional[str] = None) -> pd.DataFrame:
        """The similar neighbours of the node of that id (and kind, "user" or "item", where the
        id is both a user's and an item's), strongest first: their ids, labels and
        similarities."""
        if kind is not None:
            kind = choice("kind", kind, ("user", "item"))
        chosen = self.nodes[(self.nodes["id"] == node)
                            & ((self.nodes["kind"] == kind) if kind else True)]
        if len(chosen) != 1:
            raise KeyError(f"{len(chosen)} nodes of id {node!r}"
                           + (f" and kind {kind}" if kind else ""))
        at = chosen.index[0]
        similar = self.edges[self._similar
                             & ((self.edges["source"] == at) | (self.edges["target"] == at))]
        other = np.where(similar["source"] == at, similar["target"], similar["source"])
        ids = self._kind_ids.get(chosen["kind"].iloc[0], self.nodes["id"])
        return pd.DataFrame({"id": ids.loc[other].reset_index(drop=True),
                             "label": self.nodes["label"].to_numpy()[other],
                             "similarity": similar["similarity"].to_numpy()}) \
            .sort_values("similarity", ascending=False, kind="stable").reset_index(drop=True)

    def to_networkx(self) -> Any:
        """A networkx Graph: a node a node, keyed by (kind, id) since a user and an item may
        share an id (name, label, kind, group, x, y); an edge an edge (kind; for a similarity
        edge its similarity in full as ``weight`` and ``similarity``, and the document's
        ``label``)."""
        import networkx as nx
        result = nx.Graph(name=self.document_id)
        keys = list(zip(self.nodes["kind"].astype(str), self.nodes["id"]))
        for key, row in zip(keys, self.nodes.itertuples(index=False)):
            result.add_node(key, name=row.name, label=row.label, kind=row.kind, group=row.group,
                            x=row.x, y=row.y)
        for row in self.edges.itertuples(index=False):
            attributes = {"kind": row.kind}
            if not np.isnan(row.similarity):
                attributes.update(weight=row.similarity, similarity=row.similarity,
                                  label=row.label)
            result.add_edge(keys[row.source], keys[row.target], **attributes)
        return result

    @property
    def document_id(self) -> str:
        """The graph's id, as the document gives it."""
        return self._view.graph_id

    def _picture(self):
        """The PNG picture shown with the page, made once (a notebook may ask again to show the
        same graph); None for a graph whose picture would take long to draw or weigh much."""
        if self._png is None:
            drawn = int((self.edges["kind"] != "user-item").sum())
            small = drawn <= _MOST_SHOWN_PICTURE_EDGES
            self._png = self.png(most_pixels=_SHOWN_PICTURE_PIXELS) if small else b""
            if len(self._png) > _MOST_SHOWN_PICTURE_BYTES:
                self._png = b""
        return self._png or None

    def _repr_html_(self):
        # The page in a frame of its own: its content security policy and script stay its own,
        # it loads nothing, and the sandbox keeps it from the notebook. Browsers are slow to
        # parse a long attribute, so the frame holds the page compressed, in an inert script
        # element, and writes it out itself: a third of the text, and of the time to show.
        # Below it the picture, which shows where no script runs or none has run yet (a static
        # render, an untrusted notebook). Made once: a notebook may ask again to show the same
        # graph.
        if self._frame is None:
            packed = base64.b64encode(_gzip(self._view.page())).decode("ascii")
            # Base64 has nothing to escape in an attribute: only what surrounds it is escaped.
            before = html.escape('<!DOCTYPE html><meta charset="utf-8"><script '
                                 'type="application/octet-stream" id="packed-page">')
            after = html.escape("</script><script>" + _UNPACK_PAGE + "</script>")
            picture = self._picture()
            # Its border inside its width, so that the frame does not overflow the cell.
            self._frame = ('<iframe class="orbitrelle-graph" sandbox="allow-scripts '
                           'allow-downloads" style="width: 100%; height: 640px; box-sizing: '
                           'border-box; border: 1px solid #ddd;" srcdoc="' + before + packed
                           + after + '"></iframe>')
            if picture is not None:
                self._frame += ('<img class="orbitrelle-picture" alt="the graph" style="display: '
                                'block; max-width: 100%; max-height: 640px" '
                                'src="data:image/png;base64,'
                                + base64.b64encode(picture).decode("ascii") + '">')
        return self._frame

    def _repr_mimebundle_(self, include=None, exclude=None):
        # The picture too, for the front ends that show no HTML frame.
        bundle = {"text/html": self._repr_html_(), "text/plain": repr(self)}
        if self._picture() is not None:
            bundle["image/png"] = self._picture()
        return bundle

    def __repr__(self) -> str:
        kinds = self.nodes["kind"].value_counts()
        return (f"<orbitrelle.Graph {self.document_id!r}: {kinds.get('user', 0)} users, "
                f"{kinds.get('item', 0)} items, {len(self.edges)} edges>")
