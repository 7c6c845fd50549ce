"""Ratings in the forms pandas and scipy users hold them, converted once to the libraries' own."""

import numpy as np
import pandas as pd

from . import _orbitrelle
from ._progress import Progress


class Ratings:
    """Ratings converted to the similarity program's sparse form, with the names of the users
    and items in the order of their first appearance (rows and columns for a matrix). Made by
    ``ratings()``; every function that takes ratings takes this too, so a conversion is done once.
    """

    def __init__(self, native):
        self._native = native

    @property
    def users(self):
        """The users' names, in node order."""
        return self._native.users

    @property
    def items(self):
        """The items' names, in node order."""
        return self._native.items

    def __len__(self):
        return len(self._native)

    def __repr__(self):
        return (f"<orbitrelle.Ratings: {len(self)} ratings of {len(self.users)} users "
                f"for {len(self.items)} items>")


def _names(values):
    return [str(v) for v in values]


def _numbers(column, name):
    """A column of values as doubles; text is read as the programs read numbers."""
    if pd.api.types.is_numeric_dtype(column.dtype) and not pd.api.types.is_bool_dtype(column.dtype):
        return np.ascontiguousarray(column.to_numpy(dtype=np.float64, na_value=np.nan))
    return _orbitrelle.parse_numbers(["" if pd.isna(v) else str(v) for v in column], name)


def _from_frame(frame, user, item, value, progress):
    for column in (user, item, value):
        if column not in frame.columns:
            raise ValueError(f'the ratings have no column "{column}" (columns: '
                             + ", ".join(str(c) for c in frame.columns) + ")")
    user_of, users = pd.factorize(frame[user], sort=False)
    item_of, items = pd.factorize(frame[item], sort=False)
    if (user_of < 0).any() or (item_of < 0).any():
        raise ValueError(f'a rating without a user or an item (columns "{user}", "{item}")')
    values = _numbers(frame[value], value)
    return _orbitrelle.Ratings(_names(users), _names(items), user_of.astype(np.int32),
                               item_of.astype(np.int32), values, progress)


def _from_sparse(matrix, users, items, progress):
    coo = matrix.tocoo()
    users = _names(users if users is not None else range(coo.shape[0]))
    items = _names(items if items is not None else range(coo.shape[1]))
    if len(users) != coo.shape[0] or len(items) != coo.shape[1]:
        raise ValueError(f"{len(users)} user and {len(items)} item names for a "
                         f"{coo.shape[0]} x {coo.shape[1]} matrix")
    return _orbitrelle.Ratings(users, items, coo.row.astype(np.int32), coo.col.astype(np.int32),
                               coo.data.astype(np.float64), progress)


def _from_dense(array, users, items, progress):
    array = np.asarray(array, dtype=np.float64)
    if array.ndim != 2:
        raise ValueError(f"a matrix of ratings has two dimensions, not {array.ndim}")
    rated = ~np.isnan(array)
    row, col = np.nonzero(rated)
    users = _names(users if users is not None else range(array.shape[0]))
    items = _names(items if items is not None else range(array.shape[1]))
    if len(users) != array.shape[0] or len(items) != array.shape[1]:
        raise ValueError(f"{len(users)} user and {len(items)} item names for a "
                         f"{array.shape[0]} x {array.shape[1]} matrix")
    return _orbitrelle.Ratings(users, items, row.astype(np.int32), col.astype(np.int32),
                               array[rated], progress)


def ratings(data, *, user="user", item="item", value="value", users=None, items=None,
            matrix=False, progress=True):
    """The ratings of ``data`` in the libraries' form.

    ``data`` is one of:

    - a DataFrame with a rating a row: the user, item and value in the columns named by
      ``user``, ``item`` and ``value`` (further columns are ignored). Users and items are in
      the order of their first appearance; a value that is not a number raises ValueError,
      a missing value (NaN) is no rating, and a repeated (user, item) pair raises ValueError
      naming both places;
    - a ``scipy.sparse`` matrix, users by items, every stored entry (a zero too) a rating;
      ``users`` and ``items`` give the names (the indices when left out);
    - a dense array, users by items, NaN for "not rated", or with ``matrix=True`` a DataFrame
      of that shape; the names from ``users`` and ``items``, else the DataFrame's index and
      columns, else the indices;
    - ``Ratings`` already converted, returned as it is.
    """
    if isinstance(data, Ratings):
        return data
    with Progress(progress) as shown:
        callback = shown.callback()
        if isinstance(data, pd.DataFrame) and not matrix:
            return Ratings(_from_frame(data, user, item, value, callback))
        if isinstance(data, pd.DataFrame):
            return Ratings(_from_dense(data.to_numpy(dtype=np.float64, na_value=np.nan),
                                       data.index if users is None else users,
                                       data.columns if items is None else items, callback))
        if hasattr(data, "tocoo"):
            return Ratings(_from_sparse(data, users, items, callback))
        return Ratings(_from_dense(data, users, items, callback))
