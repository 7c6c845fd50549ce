"""The users' and the items' similarities, as orbitrelle-sims computes them."""

import pandas as pd

from . import _orbitrelle
from ._progress import Progress
from ._ratings import ratings as _ratings


def similarities(data, side="users", *, measure="cosine", undefined="zero", progress=True,
                 **forms):
    """The similarities among the users (``side="users"``) or the items (``"items"``) of the
    ratings, as a square DataFrame labelled with their names: the values, to the last bit, that
    ``orbitrelle-sims`` writes for the same data (``measure`` cosine, pearson or jaccard; an
    undefined similarity 0, or NaN with ``undefined="empty"``). ``data`` and ``forms`` are
    those of ``orbitrelle.ratings``. Runs on every processor; Ctrl-C stops it.
    """
    converted = _ratings(data, progress=progress, **forms)
    with Progress(progress) as shown:
        values = _orbitrelle.similarities(converted._native, side, measure, undefined,
                                          shown.callback())
    names = converted.users if side == "users" else converted.items
    return pd.DataFrame(values, index=pd.Index(names, name=side[:-1]),
                        columns=pd.Index(names, name=side[:-1]), copy=False)
