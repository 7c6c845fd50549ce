"""The users' and the items' similarities, as orbitrelle-sims computes them."""

import pandas as pd

from . import _orbitrelle
from ._progress import Progress
from ._ratings import ratings as _ratings


def similarities(data, side="users", *, measure="cosine", undefined="zero", top=None, above=None,
                 progress=True, **forms):
    """The similarities among the users (``side="users"``) or the items (``"items"``) of the
    ratings, as a square DataFrame labelled with their names: the values, to the last bit, that
    ``orbitrelle-sims`` writes for the same data (``measure`` cosine, pearson or jaccard; an
    undefined similarity 0, or NaN with ``undefined="empty"``). ``data`` and ``forms`` are
    those of ``orbitrelle.ratings``. Runs on every processor; Ctrl-C stops it.

    With ``top=K`` (and ``above=S``), each one's K most similar others instead (greater than S),
    as ``orbitrelle-sims --top K --min S`` lists them: a table of (user or item, neighbour,
    similarity) rows, grouped in node order, by falling similarity and then node order, the
    undefined left out; memory grows with K times the nodes, never with the nodes squared.
    """
    converted = _ratings(data, progress=progress, **forms)
    names = converted.users if side == "users" else converted.items
    if top is not None:
        # As the program refuses "1.5": a fraction is no count to round.
        if isinstance(top, bool) or int(top) != top:
            raise ValueError(f"top {top} is not a whole number from 1 to 2147483647")
        with Progress(progress) as shown:
            rows = _orbitrelle.top_similarities(converted._native, side, measure, int(top),
                                                above, shown.callback())
        labels = pd.Categorical.from_codes(rows["entity"], names)
        return pd.DataFrame({side[:-1]: labels,
                             "neighbour": pd.Categorical.from_codes(rows["neighbour"], names),
                             "similarity": rows["similarity"]})
    with Progress(progress) as shown:
        values = _orbitrelle.similarities(converted._native, side, measure, undefined,
                                          shown.callback())
    return pd.DataFrame(values, index=pd.Index(names, name=side[:-1]),
                        columns=pd.Index(names, name=side[:-1]), copy=False)
