#!/usr/bin/env python3
"""Generates benchmark input for orbitrelle: ratings.csv, users_sims.csv and items_sims.csv.

    generate.py SHAPE [OUTDIR] [--seed N] [--ratings-only]

SHAPE is one of tiny, ml100k, ml1m (the last two have the size and density of the two
well-known movie rating sets). Without OUTDIR the files go to a new temporary directory. The
directory is printed on stdout, progress and sizes on stderr. The same shape and seed give the
same bytes.

Users fall into taste groups that favour a few genres of items, item popularity and user
activity are skewed, and ratings are integers 1 to 5, so that the similarities spread from 0 to
well above 0.5. The similarities are cosines of the rating vectors, a missing rating counting as
0 and a user or item without ratings having similarity 0 to the others; the diagonal is 1.
Beside them, groups.txt gives each user's taste group and, for each rated item, the group whose
members rate it most, for bench/layout_quality --groups.
"""

import os

# The cosines are computed in parallel processes; keep a threaded BLAS from multiplying that.
for _var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_var, "1")

import argparse
import multiprocessing
import sys
import tempfile
import time
from dataclasses import dataclass

from synthetic_ratings import np, ratings_per_user


@dataclass(frozen=True)
class Shape:
    users: int
    items: int
    ratings: int  # exact number of rated cells
    groups: int  # taste groups of users
    genres: int  # genres of items
    min_per_user: int  # fewest ratings a user has


SHAPES = {
    "tiny": Shape(users=50, items=80, ratings=400, groups=3, genres=4, min_per_user=2),
    "ml100k": Shape(users=943, items=1682, ratings=100_000, groups=8, genres=18, min_per_user=20),
    "ml1m": Shape(users=6040, items=3706, ratings=1_000_209, groups=10, genres=18, min_per_user=20),
}

ROWS_PER_TASK = 64
FAVOURITE_WEIGHT = 30.0
TASTE_SPREAD = 1.5


def make_ratings(rng, shape):
    """Returns the users x items matrix of ratings, 0 for none, as uint8, and each user's taste
    group."""
    n_users, n_items = shape.users, shape.items
    genre = rng.integers(0, shape.genres, n_items)
    popularity = rng.lognormal(0.0, 1.3, n_items)
    quality = rng.normal(0.0, 0.5, n_items)
    group = rng.integers(0, shape.groups, n_users)
    bias = rng.normal(0.0, 0.4, n_users)

    # Each group favours two or three genres strongly and a few more mildly.
    affinity = np.ones((shape.groups, shape.genres))
    for g in range(shape.groups):
        favourites = rng.choice(shape.genres, size=min(shape.genres, int(rng.integers(2, 4))),
                                replace=False)
        affinity[g, favourites] = FAVOURITE_WEIGHT
        mild = rng.choice(shape.genres, size=min(shape.genres, 3), replace=False)
        affinity[g, mild] = np.maximum(affinity[g, mild], 3.0)
    # Within its genres each group has hits of its own.
    taste = np.exp(TASTE_SPREAD * rng.normal(0.0, 1.0, (shape.groups, n_items)))
    liked = (affinity[:, genre] * taste)[group]  # users x items

    # Which cells are rated: per user a sample without replacement, weighted by popularity and
    # taste, drawn at once for all users with the Gumbel top-k trick.
    counts = ratings_per_user(rng, n_users, n_items, shape.ratings, shape.min_per_user, 1.0)
    keys = np.log(liked * popularity[None, :]) + rng.gumbel(size=(n_users, n_items))
    order = np.argsort(-keys, axis=1, kind="stable")
    del keys
    rated = np.zeros((n_users, n_items), dtype=bool)
    np.put_along_axis(rated, order, np.arange(n_items)[None, :] < counts[:, None], axis=1)
    del order

    score = (2.9 + 0.25 * np.log(liked) + quality[None, :] + bias[:, None]
             + rng.normal(0.0, 1.0, (n_users, n_items)))
    values = np.clip(np.rint(score), 1, 5).astype(np.uint8)
    return np.where(rated, values, np.uint8(0)), group


def names(prefix, n):
    width = max(3, len(str(n)))
    return ["%s%0*d" % (prefix, width, i + 1) for i in range(n)]


# State that the forked workers inherit: the vectors, one per row of the matrix to write, the
# same transposed, the vectors' norms and the row names.
_vectors = None
_by_feature = None
_norms = None
_names = None


def _cosine_lines(start):
    """Formats rows start .. start + ROWS_PER_TASK of the cosine matrix as text lines."""
    stop = min(start + ROWS_PER_TASK, len(_vectors))
    fmt = ",".join(["%.6g"] * len(_vectors))
    lines = []
    for i in range(start, stop):
        # Only the features that row i has count. The vectors hold integers 0 to 5, so every
        # partial sum of a dot product is an integer well below 2**24, which float32 adds
        # exactly in whatever order the BLAS chooses: the result is the same on every machine,
        # and cell (i, j) equals cell (j, i).
        features = np.flatnonzero(_vectors[i])
        dots = (_vectors[i, features] @ _by_feature[features]).astype(np.float64)
        denominators = _norms[i] * _norms
        with np.errstate(divide="ignore", invalid="ignore"):
            cos = np.where(denominators > 0, dots / denominators, 0.0)
        np.minimum(cos, 1.0, out=cos)
        cos[i] = 1.0
        lines.append(_names[i] + "," + (fmt % tuple(cos.tolist())) + "\n")
    return "".join(lines).encode("ascii")


def write_cosines(path, title, corner, row_names, vectors, pool_size):
    """Writes the cosine similarities of the rows of vectors (a matrix of integers 0 to 5)."""
    global _vectors, _by_feature, _norms, _names
    assert 25 * vectors.shape[1] < 2 ** 24, "dot products would not be exact in float32"
    _vectors = np.ascontiguousarray(vectors, dtype=np.float32)
    _by_feature = np.ascontiguousarray(_vectors.T)
    _norms = np.sqrt((_vectors.astype(np.float64) ** 2).sum(axis=1))
    _names = row_names
    starts = range(0, len(row_names), ROWS_PER_TASK)
    with open(path, "wb") as f:
        f.write((title + "\n\n").encode("ascii"))
        f.write((",".join([corner] + row_names) + "\n").encode("ascii"))
        if pool_size > 1:
            with multiprocessing.get_context("fork").Pool(pool_size) as pool:
                for chunk in pool.imap(_cosine_lines, starts):
                    f.write(chunk)
        else:
            for start in starts:
                f.write(_cosine_lines(start))
        f.write(b"\n# end\n")
    _vectors = _by_feature = _norms = _names = None


def write_ratings(path, user_names, item_names, ratings):
    cell = np.array(["", "1", "2", "3", "4", "5"], dtype=object)
    with open(path, "wb") as f:
        f.write((",".join(["user"] + item_names) + "\n").encode("ascii"))
        for name, row in zip(user_names, ratings):
            f.write((name + "," + ",".join(cell[row].tolist()) + "\n").encode("ascii"))


def write_groups(path, user_names, item_names, ratings, group, groups):
    """Each user's taste group and each rated item's, the group whose members rate it most (the
    lowest on a tie): "user NAME GROUP", "item NAME GROUP", for bench/layout_quality --groups."""
    by_group = np.stack([np.count_nonzero(ratings[group == g], axis=0) for g in range(groups)])
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.writelines("user %s %d\n" % (name, g) for name, g in zip(user_names, group))
        f.writelines("item %s %d\n" % (name, by_group[:, i].argmax())
                     for i, name in enumerate(item_names) if by_group[:, i].max() > 0)


def main():
    parser = argparse.ArgumentParser(description="Generates benchmark input for orbitrelle.")
    parser.add_argument("shape", choices=sorted(SHAPES))
    parser.add_argument("outdir", nargs="?",
                        help="directory for the three files (default: a new temporary one)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("--ratings-only", action="store_true",
                        help="write ratings.csv alone, without the similarity files")
    args = parser.parse_args()
    shape = SHAPES[args.shape]

    if args.outdir:
        outdir = args.outdir
        os.makedirs(outdir, exist_ok=True)
    else:
        outdir = tempfile.mkdtemp(prefix="orbitrelle-%s-" % args.shape)

    started = time.monotonic()

    def report(what):
        print("%7.1f s  %s" % (time.monotonic() - started, what), file=sys.stderr)

    rng = np.random.default_rng(args.seed)
    ratings, group = make_ratings(rng, shape)
    report("%d users x %d items, %d ratings (%.2f %%)"
           % (shape.users, shape.items, np.count_nonzero(ratings),
              100.0 * np.count_nonzero(ratings) / ratings.size))

    user_names = names("U", shape.users)
    item_names = names("I", shape.items)
    pool_size = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (
        os.cpu_count() or 1)
    tag = "%s, seed %d" % (args.shape, args.seed)
    files = [
        ("ratings.csv", lambda p: write_ratings(p, user_names, item_names, ratings)),
        ("users_sims.csv", lambda p: write_cosines(
            p, "Cosine similarities of the users (%s)" % tag, "user", user_names, ratings,
            pool_size)),
        ("items_sims.csv", lambda p: write_cosines(
            p, "Cosine similarities of the items (%s)" % tag, "item", item_names, ratings.T,
            pool_size)),
    ]
    if args.ratings_only:
        files = files[:1]
    files.append(("groups.txt", lambda p: write_groups(p, user_names, item_names, ratings, group,
                                                       shape.groups)))
    for file_name, write in files:
        path = os.path.join(outdir, file_name)
        write(path)
        report("%s: %.1f MB" % (file_name, os.path.getsize(path) / 1e6))
    print(outdir)


if __name__ == "__main__":
    main()
