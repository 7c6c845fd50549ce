"""Ratings in the forms pandas and scipy users hold them, converted once to the libraries' own."""

from __future__ import annotations

import os
from typing import Any, Optional, Sequence, Union

import numpy as np
import pandas as pd

from . import _orbitrelle
from ._checks import flag, is_path, refuse_dask
from ._progress import Progress

# The columns of rating rows looked for, in this order, where they are not named: the module's
# own names, then those of the MovieLens files (ratings.csv, u.data read with its names).
COLUMNS = {"user": ("user", "userId", "user_id"), "item": ("item", "movieId", "item_id"),
           "value": ("value", "rating")}


# What ratings() takes: a DataFrame, a path, a scipy.sparse matrix, a numpy array or Ratings.
RatingsData = Union[pd.DataFrame, str, "os.PathLike[str]", np.ndarray, "Ratings", Any]


class Ratings:
    """Ratings converted to the similarity program's sparse form, with the ids of the users and
    items in the order of their first appearance (rows and columns for a matrix), of the dtype
    they came with. Made by ``ratings()``; every function that takes ratings takes this too, so
    a conversion is done once. Pickles and deep-copies.
    """

    def __init__(self, native: Any, users: pd.Index, items: pd.Index) -> None:
        self._native = native
        self._users = users
        self._items = items

    @property
    def users(self) -> pd.Index:
        """The users' ids (a pandas Index of their dtype), in node order."""
        return self._users

    @property
    def items(self) -> pd.Index:
        """The items' ids (a pandas Index of their dtype), in node order."""
        return self._items

    def ids(self, side: str) -> pd.Index:
        """The ids of side ("users" or "items")."""
        return self._users if side == "users" else self._items

    def __len__(self) -> int:
        return len(self._native)

    def __repr__(self) -> str:
        return (f"<orbitrelle.Ratings: {len(self)} ratings of {len(self.users)} users "
                f"for {len(self.items)} items>")


def _names(ids):
    """The names the libraries know the ids by: their text."""
    return [str(v) for v in ids]


def _columns_text(frame):
    return ", ".join(str(c) for c in frame.columns)


def _column(frame, role, given):
    """The column of the frame that holds role (user, item, value): the one named, else the
    first of COLUMNS[role] it has."""
    if given is not None:
        if given not in frame.columns:
            raise ValueError(f'the ratings have no column "{given}" (columns: '
                             f"{_columns_text(frame)})")
        return given
    found = [name for name in COLUMNS[role] if name in frame.columns]
    if not found:
        raise ValueError(f"the ratings have no {role} column: looked for "
                         + ", ".join(COLUMNS[role]) + f" (columns: {_columns_text(frame)}); "
                         f"{role}= names it")
    return found[0]


def _numbers(column, name):
    """A column of values as doubles; text is read as the programs read numbers, which take no
    infinity."""
    if pd.api.types.is_numeric_dtype(column.dtype) and not pd.api.types.is_bool_dtype(column.dtype):
        values = np.ascontiguousarray(column.to_numpy(dtype=np.float64, na_value=np.nan))
        infinite = np.flatnonzero(np.isinf(values))
        if len(infinite):
            _orbitrelle.parse_numbers([str(values[infinite[0]])], name, int(infinite[0]) + 1)
        return values
    return _orbitrelle.parse_numbers(["" if pd.isna(v) else str(v) for v in column], name)


def _from_frame(frame, user, item, value, progress):
    user, item, value = (_column(frame, role, given) for role, given in
                         (("user", user), ("item", item), ("value", value)))
    user_of, users = pd.factorize(frame[user], sort=False)
    item_of, items = pd.factorize(frame[item], sort=False)
    if (user_of < 0).any() or (item_of < 0).any():
        raise ValueError(f'a rating without a user or an item (columns "{user}", "{item}")')
    values = _numbers(frame[value], value)
    if not (~np.isnan(values)).any():
        raise ValueError("data: The file holds no rating.")
    users, items = pd.Index(users), pd.Index(items)
    native = _orbitrelle.Ratings(_names(users), _names(items), user_of.astype(np.int32),
                                 item_of.astype(np.int32), values, progress)
    return Ratings(native, users, items)


def _ids(given, default, count, side, shape):
    ids = pd.Index(default if given is None else given)
    if len(ids) != count:
        raise ValueError(f"{side}: {len(ids)} names for a {shape[0]} x {shape[1]} matrix")
    return ids


def _from_cells(shape, row, col, values, users, items, progress):
    users = _ids(users, pd.RangeIndex(shape[0]), shape[0], "users", shape)
    items = _ids(items, pd.RangeIndex(shape[1]), shape[1], "items", shape)
    native = _orbitrelle.Ratings(_names(users), _names(items), row.astype(np.int32),
                                 col.astype(np.int32), values, progress)
    return Ratings(native, users, items)


def _from_dense(array, users, items, progress):
    if array.ndim != 2:
        raise ValueError(f"data: a matrix of ratings has two dimensions, not {array.ndim}")
    rated = ~np.isnan(array)
    row, col = np.nonzero(rated)
    return _from_cells(array.shape, row, col, array[rated], users, items, progress)


def _is_sparse(data):
    return hasattr(data, "tocoo") and hasattr(data, "shape")


def _refuse_unused(data, **given):
    """Arguments that data's form has no use for raise, rather than be ignored."""
    used = [name for name, value in given.items() if value is not None]
    if used:
        raise ValueError(", ".join(f"{name}=" for name in used) + " has no use with data of "
                         f"type {type(data).__name__}" + (" without matrix=True" if
                                                           isinstance(data, pd.DataFrame)
                                                           and "users" in used else ""))


def ratings(data: RatingsData, *, user: Optional[Any] = None, item: Optional[Any] = None,
            value: Optional[Any] = None, users: Optional[Sequence[Any]] = None,
            items: Optional[Sequence[Any]] = None, matrix: bool = False,
            progress: bool = True) -> Ratings:
    """The ratings of ``data`` in the libraries' form, as ``Ratings``.

    ``data`` is one of:

    - a DataFrame with a rating a row: the user, item and value in the columns named by
      ``user``, ``item`` and ``value``, or where not named, the first of ``user``, ``userId``,
      ``user_id`` (``item``, ``movieId``, ``item_id``; ``value``, ``rating``) it has, as
      MovieLens files name them; further columns are ignored. Users and items are in the order
      of their first appearance; a value that is not a number raises ValueError, a missing
      value (NaN) is no rating, a repeated (user, item) pair raises ValueError naming both
      places;
    - the path (``str`` or ``os.PathLike``) of a rating list file, or with ``matrix=True`` of
      a users x items matrix file, read as ``orbitrelle-sims`` reads it;
    - a ``scipy.sparse`` matrix, users by items, every stored entry (a zero too) a rating;
      ``users`` and ``items`` give the ids (the indices when left out);
    - a 2-D array, users by items, NaN for "not rated", or with ``matrix=True`` a DataFrame
      of that shape; the ids from ``users`` and ``items``, else the DataFrame's index and
      columns, else the indices. An n x 3 array is refused unless ``matrix=True``: rating rows
      come as a DataFrame;
    - ``Ratings`` already converted, returned as it is.

    The ids keep their dtype (int, str, categorical) in everything the module returns. A
    wrong type raises TypeError, an argument that has no use with the form of ``data``
    ValueError.
    """
    matrix = flag("matrix", matrix)
    refuse_dask("data", data)
    if isinstance(data, Ratings):
        _refuse_unused(data, user=user, item=item, value=value, users=users, items=items)
        return data
    long_form = isinstance(data, pd.DataFrame) and not matrix
    if long_form:
        _refuse_unused(data, users=users, items=items)
    else:
        _refuse_unused(data, user=user, item=item, value=value)
    with Progress(progress) as shown:
        callback = shown.callback()
        if is_path(data):
            _refuse_unused(data, users=users, items=items)
            native = _orbitrelle.Ratings.from_file(os.fspath(data), matrix, callback)
            return Ratings(native, pd.Index(native.users, dtype=object),
                           pd.Index(native.items, dtype=object))
        if long_form:
            return _from_frame(data, user, item, value, callback)
        if isinstance(data, pd.DataFrame):
            return _from_dense(data.to_numpy(dtype=np.float64, na_value=np.nan),
                               data.index if users is None else users,
                               data.columns if items is None else items, callback)
        if _is_sparse(data):
            coo = data.tocoo()
            return _from_cells(coo.shape, coo.row, coo.col, coo.data.astype(np.float64), users,
                               items, callback)
        if isinstance(data, np.ndarray):
            if data.ndim == 2 and data.shape[1] == 3 and not matrix:
                raise ValueError(f"data: an array is a users x items matrix, and this one of "
                                 f"{data.shape[0]} x 3 looks like rating rows: give them as a "
                                 "DataFrame (user, item, value), or matrix=True for 3 items")
            return _from_dense(np.asarray(data, dtype=np.float64), users, items, callback)
        raise TypeError("data: expected a DataFrame, a path, a scipy.sparse matrix, a numpy "
                        f"array or Ratings, got {type(data).__name__}")
