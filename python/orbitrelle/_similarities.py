"""Similarities among the users or the items, as orbitrelle-sims computes them."""

from __future__ import annotations

from typing import Any, Optional, Sequence

import pandas as pd

from . import _orbitrelle
from ._checks import choice, is_dask, real, whole
from ._progress import Progress
from ._ratings import RatingsData
from ._ratings import ratings as _ratings

SIDES = ("users", "items")
MEASURES = ("cosine", "pearson", "jaccard")
UNDEFINED = ("zero", "empty")
# The largest top a list takes, as the program's --top.
MOST_TOP = 2**31 - 1


def similarities(data: RatingsData, side: str = "users", *, measure: str = "cosine",
                 undefined: Optional[str] = None, top: Optional[int] = None,
                 above: Optional[float] = None, user: Optional[Any] = None,
                 item: Optional[Any] = None, value: Optional[Any] = None,
                 users: Optional[Sequence[Any]] = None, items: Optional[Sequence[Any]] = None,
                 matrix: bool = False, progress: bool = True) -> pd.DataFrame:
    """The similarities among the users (``side="users"``) or the items (``"items"``) of the
    ratings, as a square DataFrame labelled with their ids: the values, to the last bit, that
    ``orbitrelle-sims`` writes for the same data (``measure`` cosine, pearson or jaccard; an
    undefined similarity 0, or NaN with ``undefined="empty"``). ``data`` and ``user`` to
    ``matrix`` are those of ``orbitrelle.ratings``. Runs on every processor; Ctrl-C stops it.

    With ``top=K`` (and ``above=S``), each one's K most similar others instead (greater than S),
    as ``orbitrelle-sims --top K --min S`` lists them: a table of (user or item, neighbour,
    similarity) rows, the ids of their dtype, grouped in node order, by falling similarity and
    then node order, the undefined left out; memory grows with K times the nodes, never with
    the nodes squared; of a Dask DataFrame, as ``orbitrelle.dask.similarities`` makes them on
    its cluster. ``undefined`` has no use with ``top``, nor ``above`` without it: either raises
    ValueError.
    """
    side = choice("side", side, SIDES)
    measure = choice("measure", measure, MEASURES)
    if top is not None and is_dask(data):
        # The top lists of a Dask DataFrame on its cluster, never gathered here whole.
        if undefined is not None or users is not None or items is not None or matrix:
            raise ValueError("undefined=, users=, items= and matrix= have no use with a Dask "
                             "DataFrame")
        from . import dask as _dask
        return _dask.similarities(data, side, top=top, above=above, measure=measure, user=user,
                                  item=item, value=value, progress=progress)
    if top is None:
        if above is not None:
            raise ValueError("above= has no use without top=: it bounds the top lists")
        undefined = choice("undefined", "zero" if undefined is None else undefined, UNDEFINED)
    else:
        if undefined is not None:
            raise ValueError("undefined= has no use with top=: the lists leave the undefined "
                             "similarities out")
        top = whole("top", top, 1, MOST_TOP)
        above = None if above is None else real("above", above, "is not a number")
    converted = _ratings(data, user=user, item=item, value=value, users=users, items=items,
                         matrix=matrix, progress=progress)
    ids = converted.ids(side)
    if top is not None:
        with Progress(progress) as shown:
            rows = _orbitrelle.top_similarities(converted._native, side, measure, top, above,
                                                shown.callback())
        return pd.DataFrame({side[:-1]: ids.take(rows["entity"]),
                             "neighbour": ids.take(rows["neighbour"]),
                             "similarity": rows["similarity"]})
    with Progress(progress) as shown:
        values = _orbitrelle.similarities(converted._native, side, measure, undefined,
                                          shown.callback())
    return pd.DataFrame(values, index=ids.rename(side[:-1]), columns=ids.rename(side[:-1]),
                        copy=False)
