"""The top similarity lists on a Dask cluster: the values, in the same order, that
``orbitrelle-sims --lists --top K`` writes for the same ratings, when the ratings do not fit one
machine or its cores are too few.

The work is cut so that no task holds all the ratings: the users (and the items) are numbered in
the order of their first appearance, as the program numbers them, and cut into blocks; a task
takes two blocks against each other (or one within itself) with the program's own top-list
kernel, and the lists of a block are the best of those its tasks found, merged in the program's
order. The work grows with the sum over the items of their raters squared (over the users of
their ratings squared for the items' lists), each pair once, shared among the workers; a task's
memory with the ratings of its two blocks and their lists.

As a command::

    python3 -m orbitrelle.dask RATINGS... --top K [--min S] [--measure M] [--digits N]
                               [--scheduler ADDRESS | --workers N] [--users FILE --items FILE]

writes the two files ``orbitrelle-sims --lists --top K`` writes, byte for byte, all or nothing.
"""

import argparse
import logging
import math
import os
import sys
import time
import uuid

import numpy as np
import pandas as pd

import dask
import dask.dataframe as dd

from . import _orbitrelle
from ._checks import choice, real, whole
from ._ratings import _column
from ._similarities import MEASURES, MOST_TOP, SIDES

__all__ = ["similarities", "top_lists", "main"]

# A part of a rating file that one task reads; a block's ratings at most, where the blocks are
# not asked for by number: both bound a task's memory.
_PART_BYTES = 64 << 20
_BLOCK_RATINGS = 2_000_000
# What a worker process with the module takes before its first task, and a little more.
_LEAST_WORKER_MEMORY = 200 * 10**6
# Under a memory limit: the share of it that a worker's tasks may take together (where the
# cluster starts to move results to disk), what a task of two blocks takes for each rating of a
# block (the blocks, their matrices and their making), and for each byte of a part it reads.
_TASKS_SHARE = 0.6
_TASK_BYTES_PER_RATING = 100
# What a task may take at least, however tight the limit: past it the blocks would be too many
# to schedule, and the workers stop, as the run then says.
_LEAST_TASK_BYTES = 16 << 20
_READ_BYTES_PER_BYTE = 6
# The partial lists a merge takes at once: the lists found by a block's tasks are merged as they
# come, not all held until the last.
_MERGE_FAN_IN = 8
# How long every worker may stay paused at its memory limit before the run gives up.
_MOST_PAUSED_SECONDS = 30
# Tasks of two blocks for each thread at least, so that the threads end together.
_TASKS_PER_THREAD = 4

class RepeatedRating(ValueError):
    """A (user, item) pair rated twice, by the places of the user and the item in node order."""

    def __init__(self, user, item):
        super().__init__(user, item)
        self.user, self.item = int(user), int(item)


# Parts: each a piece of the ratings, its users and items in the order of their first
# appearance in it (uniques) and each rating by those places.

def _part_of_frame(frame, user, item, value):
    """A partition of a DataFrame as a part; a missing value is no rating."""
    frame = frame[frame[value].notna()]
    user_of, users = pd.factorize(frame[user], sort=False)
    item_of, items = pd.factorize(frame[item], sort=False)
    if (user_of < 0).any() or (item_of < 0).any():
        raise ValueError(f'a rating without a user or an item (columns "{user}", "{item}")')
    values = pd.to_numeric(frame[value], errors="raise").to_numpy(dtype=np.float64)
    if not np.isfinite(values).all():
        raise ValueError(f'column "{value}" holds a value that is not a finite number')
    # The ids keep their dtype (a categorical's its categories').
    return {"users": np.asarray(users), "items": np.asarray(items),
            "user_of": user_of.astype(np.int32), "item_of": item_of.astype(np.int32),
            "values": values}


def _first_line(path, start):
    """The 1-based line of the file at byte start."""
    with open(path, "rb") as file:
        return file.read(start).count(b"\n") + 1


def _part_of_file(path, name, start, end):
    """Bytes start .. end of a rating file, whole lines, read as the program reads them; errors
    name the file by name (path is where a worker finds it)."""
    with open(path, "rb") as file:
        file.seek(start)
        text = file.read(end - start)
    try:
        users, items, user_of, item_of, values = _orbitrelle.read_rating_list(text, name)
    except ValueError:
        if start == 0:
            raise
        # The error again, naming the line in the whole file.
        _orbitrelle.read_rating_list(text, name, _first_line(path, start))
        raise
    return {"users": np.array(users, dtype=object), "items": np.array(items, dtype=object),
            "user_of": user_of, "item_of": item_of, "values": values}


def _file_parts(path, part_bytes=_PART_BYTES):
    """(start, end) of the parts of a file, each of whole lines."""
    size = os.path.getsize(path)
    bounds = [0]
    with open(path, "rb") as file:
        while bounds[-1] < size:
            at = bounds[-1] + part_bytes
            if at >= size:
                bounds.append(size)
                break
            file.seek(at)
            rest = file.readline()
            bounds.append(min(size, at + len(rest)))
    return list(zip(bounds[:-1], bounds[1:]))


def _uniques(part, key):
    return part[key]


def _rated(part, key):
    """The ratings of each of the part's users (key "user_of") or items ("item_of")."""
    return np.bincount(part[key], minlength=len(part["users" if key == "user_of" else "items"]))


def _split(part, entity_map, feature_map, bounds, users):
    """The part's ratings by the blocks of their users (users true) or of their items: for each
    block (entity, feature, value) by the places in node order."""
    entities = entity_map[part["user_of" if users else "item_of"]]
    features = feature_map[part["item_of" if users else "user_of"]]
    values = part["values"]
    block = np.searchsorted(bounds, entities, side="right") - 1
    order = np.argsort(block, kind="stable")
    cuts = np.searchsorted(block[order], np.arange(len(bounds)))
    return [(entities[order[a:b]], features[order[a:b]], values[order[a:b]])
            for a, b in zip(cuts[:-1], cuts[1:])]


def _block(pieces, start, count, users):
    """A block of entities start .. start + count - 1 (users, or items) in the kernel's form:
    (starts, features, values), each entity's features ascending."""
    entities = np.concatenate([p[0] for p in pieces]) - start
    features = np.concatenate([p[1] for p in pieces])
    values = np.concatenate([p[2] for p in pieces])
    order = np.lexsort((features, entities))
    entities, features, values = entities[order], features[order], values[order]
    repeated = np.flatnonzero((entities[1:] == entities[:-1]) & (features[1:] == features[:-1]))
    if len(repeated):
        entity, feature = start + entities[repeated[0]], features[repeated[0]]
        raise RepeatedRating(entity, feature) if users else RepeatedRating(feature, entity)
    starts = np.zeros(count + 1, dtype=np.int32)
    np.cumsum(np.bincount(entities, minlength=count), out=starts[1:])
    return (starts, features.astype(np.int32), values)


def _pair(first, second, first_start, second_start, measure, top, above):
    """The lists of the first block's entities among the second's, and of the second's among the
    first's (of one block among its own without a second), by places in node order."""
    if second is None:
        (own,) = _orbitrelle.block_top_lists(*first, None, None, None, measure=measure, top=top,
                                             above=above)
        return [(own[0] + first_start, own[1] + first_start, own[2])]
    to_second, to_first = _orbitrelle.block_top_lists(*first, *second, measure=measure, top=top,
                                                      above=above)
    return [(to_second[0] + first_start, to_second[1] + second_start, to_second[2]),
            (to_first[0] + second_start, to_first[1] + first_start, to_first[2])]


def _merge(found, start, count, top):
    """The lists of a block's entities: the best of what its tasks found."""
    owners = np.concatenate([f[0] for f in found]) - start
    neighbours = np.concatenate([f[1] for f in found])
    values = np.concatenate([f[2] for f in found])
    owners, neighbours, values = _orbitrelle.merge_top_lists(count, owners, neighbours, values,
                                                             top)
    return owners + start, neighbours, values


def _frame_of(lists, names, side):
    owners, neighbours, values = lists
    return pd.DataFrame({side[:-1]: names[owners], "neighbour": names[neighbours],
                         "similarity": values})


def _bounds(rated, blocks):
    """The first entity of each block and the count of all: blocks of consecutive entities with
    like shares of the ratings (rated: each entity's), so that a block of the few popular items
    holds no more than one of many rare ones; an entity above a block's share stands alone."""
    count = len(rated)
    shares = np.cumsum(rated, dtype=np.float64)
    total = shares[-1] if count else 0.0
    cuts = np.searchsorted(shares, total * np.arange(1, blocks) / blocks, side="right")
    return np.unique(np.concatenate([[0], np.clip(cuts, 1, max(1, count - 1)), [count]])
                     if count > 1 else [0, count]).astype(np.int64)


def _workers():
    """The threads of the cluster the work goes to (this machine's processors without one), and
    the bytes a task may take: a thread's share of what its worker's tasks may take under its
    memory limit, the least over the workers (None without a limit)."""
    try:
        from distributed import get_client
        workers = get_client().scheduler_info()["workers"].values()
    except (ImportError, ValueError):
        return os.cpu_count() or 1, None
    threads = max(1, sum(w["nthreads"] for w in workers))
    budgets = [max(0, _TASKS_SHARE * w["memory_limit"] - _LEAST_WORKER_MEMORY) / w["nthreads"]
               for w in workers if w.get("memory_limit") and w["nthreads"]]
    return threads, max(_LEAST_TASK_BYTES, int(min(budgets))) if budgets else None


def _block_count(entities, ratings, blocks, threads, budget):
    if blocks is not None:
        return max(1, min(int(blocks), entities))
    # Enough tasks for every thread, and no block above its share of the ratings nor above what
    # a task may hold.
    most = _BLOCK_RATINGS if budget is None else \
        max(1, min(_BLOCK_RATINGS, budget // _TASK_BYTES_PER_RATING))
    tasks = _TASKS_PER_THREAD * threads
    wanted = max(math.ceil((math.sqrt(8 * tasks + 1) - 1) / 2), math.ceil(ratings / most))
    return max(1, min(wanted, entities))


def _merged(found, start, count, top, name):
    """The delayed lists of a block from the delayed lists of its tasks, merged a few at a time
    so that each task's lists are let go soon after it ends."""
    level = 0
    while len(found) > _MERGE_FAN_IN:
        found = [dask.delayed(_merge)(found[k:k + _MERGE_FAN_IN], start, count, top,
                                      dask_key_name=f"{name}-{level}-{k}")
                 for k in range(0, len(found), _MERGE_FAN_IN)]
        level += 1
    return dask.delayed(_merge)(found, start, count, top, dask_key_name=name)


_START = time.monotonic()


def _say(progress, text):
    """A phase's line on the console, with the seconds since the module was loaded."""
    if progress:
        print(f"[{time.monotonic() - _START:7.1f} s] {text}", file=sys.stderr, flush=True)


def _lists(make_parts, sides, measure, top, above, blocks, progress):
    """For each side ("users", "items") the delayed lists of its blocks, and the names of the
    users and of the items in node order. make_parts(tag) gives the delayed parts of the ratings
    under keys of that tag."""
    token = uuid.uuid4().hex[:8]
    # The parts are read once for the names and once more for each side's blocks, rather than
    # held by the workers in between: a worker holds no more than one side's blocks.
    parts = make_parts(f"names-{token}")
    found = _gather([[dask.delayed(_uniques)(p, key) for key in ("users", "items") for p in parts]
                     + [dask.delayed(_rated)(p, key) for key in ("user_of", "item_of")
                        for p in parts]], progress=False)
    users, items, user_rated, item_rated = (found[k * len(parts):(k + 1) * len(parts)]
                                            for k in range(4))
    # Node order: first appearance, part after part.
    names = {"users": pd.unique(np.concatenate(users)) if users else np.array([], object),
             "items": pd.unique(np.concatenate(items)) if items else np.array([], object)}
    ratings = int(sum(r.sum() for r in user_rated))
    if ratings == 0:
        raise ValueError("The file holds no rating.")
    index = {side: pd.Index(names[side]) for side in names}
    maps = {"users": [index["users"].get_indexer(u).astype(np.int32) for u in users],
            "items": [index["items"].get_indexer(i).astype(np.int32) for i in items]}
    threads, budget = _workers()
    rated = {side: np.zeros(len(names[side]), dtype=np.int64) for side in names}
    for side, counts in (("users", user_rated), ("items", item_rated)):
        for places, local in zip(maps[side], counts):
            rated[side][places] += local
    bounds = {side: _bounds(rated[side],
                            _block_count(len(names[side]), ratings, blocks, threads, budget))
              for side in names}
    _say(progress, f"Numbered {len(names['users']):,} users and {len(names['items']):,} items "
                   f"of {ratings:,} ratings in {len(parts)} parts.")

    result = {}
    for side in ("users", "items"):
        if side not in sides:
            continue
        other = "items" if side == "users" else "users"
        edges = bounds[side]
        block_count = len(edges) - 1
        split = [dask.delayed(_split, nout=block_count)(
                     part, maps[side][k], maps[other][k], edges, side == "users",
                     dask_key_name=f"{side}-split-{k}-{token}")
                 for k, part in enumerate(make_parts(f"{side}-{token}"))]
        block = [dask.delayed(_block)([s[b] for s in split], int(edges[b]),
                                      int(edges[b + 1] - edges[b]), side == "users",
                                      dask_key_name=f"{side}-block-{b}-{token}")
                 for b in range(block_count)]
        found = [[] for _ in range(block_count)]
        for a in range(block_count):
            for b in range(a, block_count):
                pair = dask.delayed(_pair, nout=1 if a == b else 2)(
                    block[a], None if a == b else block[b], int(edges[a]), int(edges[b]), measure,
                    top, above, dask_key_name=f"{side}-pair-{a}-{b}-{token}")
                found[a].append(pair[0])
                if a != b:
                    found[b].append(pair[1])
        result[side] = [_merged(found[b], int(edges[b]), int(edges[b + 1] - edges[b]), top,
                                f"{side}-lists-{b}-{token}")
                        for b in range(block_count)]
        _say(progress, f"The {side}' lists: {block_count} blocks, "
                       f"{block_count * (block_count + 1) // 2} tasks of two blocks.")
    return result, names


def _checked(top, above, measure):
    top = whole("top", top, 1, MOST_TOP)
    above = None if above is None else real("above", above, "is not a number")
    return top, above, choice("measure", measure, MEASURES)


def _columns(frame, user, item, value):
    return tuple(_column(frame, role, given)
                 for role, given in (("user", user), ("item", item), ("value", value)))


class WorkersLost(RuntimeError):
    """The workers stopped more often than a run survives."""


def _gather(groups, progress):
    """The delayed objects of the groups computed, on the cluster when there is one, with its
    progress: one list of all their results. A group goes to the cluster before the next, whose
    tasks run where the earlier's leave a thread free. Raises WorkersLost when workers stop again
    and again: a worker beyond its memory limit while it holds results, not while it runs a
    task, is stopped and started anew without end."""
    try:
        from distributed import get_client, progress as show, wait
        client = get_client()
    except (ImportError, ValueError):
        return list(dask.compute(*[d for group in groups for d in group]))
    futures = [f for group in groups for f in client.compute(group)]
    if progress:
        show(futures)
    seen = set(client.scheduler_info()["workers"])
    allowed = 2 * len(seen) + 2
    paused_since = None
    while True:
        try:
            wait(futures, timeout=1)
            break
        except TimeoutError:
            workers = client.scheduler_info()["workers"]
            current = set(workers)
            seen |= current
            if len(seen - current) > allowed:
                raise WorkersLost(f"the workers stopped {len(seen - current)} times during the "
                                  "run: most often beyond their memory limit; give them more "
                                  "memory, or cut the ratings into more blocks (--blocks)")
            # A worker near its memory limit pauses; when all stay so, no task runs again.
            paused = bool(workers) and all(w.get("status") == "paused" for w in workers.values())
            paused_since = (paused_since or time.monotonic()) if paused else None
            if paused_since is not None and time.monotonic() - paused_since > _MOST_PAUSED_SECONDS:
                raise WorkersLost(f"every worker has been paused at its memory limit for "
                                  f"{_MOST_PAUSED_SECONDS} s: give them more memory, or cut the "
                                  "ratings into more blocks (--blocks)")
    return client.gather(futures)


def _frame_parts(ratings, user, item, value):
    def parts(tag):
        return [dask.delayed(_part_of_frame)(p, user, item, value,
                                             dask_key_name=f"part-{k}-{tag}")
                for k, p in enumerate(ratings.to_delayed())]
    return parts


def top_lists(ratings, top, *, above=None, measure="cosine", user=None, item=None, value=None,
              blocks=None, compute=False, progress=True):
    """The users' and the items' top lists of a Dask DataFrame of ratings, a rating a row: a pair
    of tables as ``similarities`` gives each."""
    top, above, measure = _checked(top, above, measure)
    if not isinstance(ratings, dd.DataFrame):
        raise TypeError(f"ratings is a Dask DataFrame, not {type(ratings).__name__}")
    user, item, value = _columns(ratings, user, item, value)
    lists, names = _lists(_frame_parts(ratings, user, item, value), ("users", "items"), measure,
                          top, above, blocks, progress)
    return tuple(_tables(lists[side], names, side, ratings[user if side == "users" else item],
                         compute, progress)
                 for side in ("users", "items"))


def _repeated(repeated, names):
    """The error of a pair rated twice, naming its user and item."""
    return ValueError(f'The pair of user "{_text(names["users"][repeated.user])}" and item '
                      f'"{_text(names["items"][repeated.item])}" stands twice in the ratings.')


def _tables(lists, all_names, side, ids, compute, progress):
    names = all_names[side]
    if compute:
        try:
            found = _gather([lists], progress)
        except RepeatedRating as repeated:
            raise _repeated(repeated, all_names) from None
        return pd.concat([_frame_of(f, names, side) for f in found], ignore_index=True)
    shared = dask.delayed(names, traverse=False)
    meta = pd.DataFrame({side[:-1]: pd.Series(dtype=ids.dtype),
                         "neighbour": pd.Series(dtype=ids.dtype),
                         "similarity": pd.Series(dtype=np.float64)})
    return dd.from_delayed([dask.delayed(_frame_of)(f, shared, side) for f in lists], meta=meta,
                           verify_meta=False)


def similarities(ratings, side="users", *, top, above=None, measure="cosine", user=None,
                 item=None, value=None, blocks=None, compute=False, progress=True):
    """Each user's (``side="users"``) or item's (``"items"``) ``top`` most similar others, above
    ``above``, among the ratings of a Dask DataFrame (a rating a row: user, item and value in the
    columns named, else in the first found of user, userId, user_id; item, movieId, item_id;
    value, rating): a table (user or item, neighbour,
    similarity) as ``orbitrelle.similarities(top=K)`` gives it, value for value and in the same
    order that ``orbitrelle-sims --lists --top K`` writes for the partitions' rows one after
    another. A Dask DataFrame of a partition per block, or pandas with ``compute=True``.
    Numbering the users and items is computed at once; ``blocks`` sets how many blocks each
    kind is cut into (by default enough for every thread of the cluster)."""
    side = choice("side", side, SIDES)
    top, above, measure = _checked(top, above, measure)
    if not isinstance(ratings, dd.DataFrame):
        raise TypeError(f"ratings is a Dask DataFrame, not {type(ratings).__name__}")
    user, item, value = _columns(ratings, user, item, value)
    lists, names = _lists(_frame_parts(ratings, user, item, value), (side,), measure, top, above,
                          blocks, progress)
    return _tables(lists[side], names, side, ratings[user if side == "users" else item],
                   compute, progress)


# The command.

_USAGE = ("usage: python3 -m orbitrelle.dask RATINGS... --top K [--min S] "
          "[--measure cosine|pearson|jaccard] [--digits N] [--blocks N] [--part-bytes N]\n"
          "       [--scheduler ADDRESS | --workers N [--threads N] [--memory-limit BYTES]] "
          "[--users FILE] [--items FILE]\n")


class _UsageError(Exception):
    pass


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        raise _UsageError(message)


def _arguments(argv):
    parser = _Parser(prog="python3 -m orbitrelle.dask", add_help=True, usage=_USAGE[7:])
    parser.add_argument("ratings", nargs="+")
    parser.add_argument("--top", required=True)
    parser.add_argument("--min")
    parser.add_argument("--measure", default="cosine", choices=MEASURES)
    parser.add_argument("--digits", default="0")
    parser.add_argument("--blocks")
    parser.add_argument("--part-bytes")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler")
    where.add_argument("--workers")
    parser.add_argument("--threads")
    parser.add_argument("--memory-limit")
    parser.add_argument("--users")
    parser.add_argument("--items")
    return parser.parse_args(argv)


def _whole(text, name, least, most):
    if not text.isdigit() or not least <= int(text) <= most:
        raise ValueError(f"{name} {text!r} is not a whole number from {least} to {most}")
    return int(text)


def _same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return os.path.realpath(a) == os.path.realpath(b)


def _cluster(arguments):
    """The client of the cluster the run goes to, and the local cluster it started, if any."""
    from distributed import Client, LocalCluster
    if arguments.scheduler:
        try:
            return Client(arguments.scheduler, timeout="5s"), None
        except (OSError, TimeoutError) as error:
            raise ConnectionError(f"cannot reach the scheduler at {arguments.scheduler}: "
                                  f"{error}") from None
    processors = os.cpu_count() or 1
    workers = _whole(arguments.workers, "workers", 1, 4096) if arguments.workers else \
        max(1, min(4, processors))
    threads = _whole(arguments.threads, "threads", 1, 4096) if arguments.threads else \
        max(1, processors // workers)
    memory = "auto"
    if arguments.memory_limit:
        from dask.utils import parse_bytes
        try:
            memory = parse_bytes(arguments.memory_limit)
        except ValueError:
            raise ValueError(f"memory-limit {arguments.memory_limit!r} is not a size") from None
        # Below it a worker process is stopped before it takes a task, again and again.
        if memory < _LEAST_WORKER_MEMORY:
            raise ValueError(f"memory-limit {arguments.memory_limit!r} is below the "
                             f"{_LEAST_WORKER_MEMORY // 10**6} MB a worker process needs")
    cluster = LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True,
                           host="127.0.0.1", dashboard_address=":0", memory_limit=memory)
    return Client(cluster), cluster


def _run(arguments):
    top = _whole(arguments.top, "top", 1, 2**31 - 1)
    above = None
    if arguments.min is not None:
        try:
            above = float(arguments.min)
        except ValueError:
            raise ValueError(f"min {arguments.min!r} is not a number") from None
        if math.isnan(above):
            raise ValueError(f"min {arguments.min!r} is not a number")
    digits = _whole(arguments.digits, "digits", 0, 17)
    blocks = _whole(arguments.blocks, "blocks", 1, 1 << 20) if arguments.blocks else None
    part_bytes = _whole(arguments.part_bytes, "part-bytes", 1, 1 << 40) if arguments.part_bytes \
        else None
    first = arguments.ratings[0]
    users_path = arguments.users or os.path.splitext(first)[0] + ".users_top.csv"
    items_path = arguments.items or os.path.splitext(first)[0] + ".items_top.csv"
    for path in arguments.ratings:
        if not os.path.isfile(path):
            raise FileNotFoundError(f'cannot open the rating file "{path}"')
        for output in (users_path, items_path):
            if _same_file(output, path):
                raise ValueError(f'output file "{output}" would overwrite the input file "{path}"')
    if _same_file(users_path, items_path):
        raise ValueError(f'output file "{items_path}" would overwrite the output file '
                         f'"{users_path}"')

    client, cluster = _cluster(arguments)
    try:
        threads, budget = _workers()
        if part_bytes is None:
            # Parts for every thread to read, a bounded piece each, within what a task may hold.
            total = sum(os.path.getsize(path) for path in arguments.ratings)
            most = _PART_BYTES if budget is None else budget // _READ_BYTES_PER_BYTE
            part_bytes = max(1 << 20, min(most, total // (2 * threads) + 1))
        cuts = [(k, n, os.path.abspath(path), path, start, end)
                for k, path in enumerate(arguments.ratings)
                for n, (start, end) in enumerate(_file_parts(path, part_bytes))]

        def parts(tag):
            return [dask.delayed(_part_of_file)(where, path, start, end,
                                                dask_key_name=f"read-{k}-{n}-{tag}")
                    for k, n, where, path, start, end in cuts]
        _say(True, f"Reading {len(arguments.ratings)} files in {len(cuts)} parts on "
                   f"{len(client.nthreads())} workers with {threads} threads.")
        lists, names = _lists(parts, ("users", "items"), arguments.measure, top, above, blocks,
                              True)
        try:
            # The users' lists first, the larger work, and the items' in the threads they leave;
            # under a memory limit the items' after the users', so that the workers hold the
            # blocks of one side at a time.
            show = sys.stderr.isatty()
            if budget is None:
                found = _gather([lists["users"], lists["items"]], progress=show)
            else:
                found = _gather([lists["users"]], show) + _gather([lists["items"]], show)
        except RepeatedRating as repeated:
            raise _repeated(repeated, names) from None
        found = {"users": found[:len(lists["users"])], "items": found[len(lists["users"]):]}
        _say(True, "Computed the users' and the items' lists.")
        _say(True, f'Saving "{users_path}" and "{items_path}".')
        _orbitrelle.write_top_lists(users_path, items_path, list(names["users"]),
                                    list(names["items"]), _joined(found["users"]),
                                    _joined(found["items"]), arguments.measure, digits)
        _say(True, "Completed the similarity lists.")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def _text(name):
    return name.decode("utf-8", "replace") if isinstance(name, bytes) else str(name)


def _joined(found):
    return tuple(np.concatenate([f[k] for f in found]) if found else np.array([])
                 for k in range(3))


def main(argv=None):
    """The command's run; its exit status: 0 done, 1 wrong arguments, 2 an error."""
    # The console is the phases' lines and the one error: the cluster's own chatter (a
    # connection closed late at the end, a worker restarted) is not for it.
    for name in ("distributed", "asyncio", "tornado"):
        logging.getLogger(name).setLevel(logging.CRITICAL)
    try:
        _run(_arguments(sys.argv[1:] if argv is None else argv))
        return 0
    except _UsageError as error:
        print(f"{_USAGE}Error: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("Error: interrupted", file=sys.stderr)
        return 2
    except MemoryError as error:
        print(f"Error: out of memory: {error}", file=sys.stderr)
        return 2
    except Exception as error:  # the run's errors, each printed once as the programs print them
        print(f"Error: {_described(error)}", file=sys.stderr)
        return 2


def _described(error):
    try:
        from distributed.scheduler import KilledWorker
    except ImportError:
        KilledWorker = ()
    if KilledWorker and isinstance(error, KilledWorker):
        return ("a worker died while computing a task, again each time it was tried "
                f"({error.args[0] if error.args else 'a task'}): most often it ran out of its "
                "memory limit; give the workers more memory, or cut the ratings into more blocks "
                "(--blocks)")
    return str(error) or type(error).__name__


if __name__ == "__main__":
    from orbitrelle import dask as _command
    sys.exit(_command.main())
