#!/usr/bin/env python3
"""Generates rating lists of the shapes of the well-known movie rating sets, as those sets ship.

    generate_lists.py SHAPE [OUTDIR] [--seed N]

SHAPE is one of tiny, ml100k, ml1m, ml10m, ml25m, ml32m: the users, items and ratings of each
set, in its file form:

    tiny, ml100k   u.data       user TAB item TAB rating TAB timestamp, whole stars, no header
                   u.item       item|title|release date|...
    ml1m           ratings.dat  user::item::rating::timestamp, whole stars
                   movies.dat   item::title::genres
    ml10m          ratings.dat  as ml1m, half stars
                   movies.dat
    ml25m, ml32m   ratings.csv  userId,movieId,rating,timestamp with a header, half stars
                   movies.csv   movieId,title,genres, titles with commas or quotes quoted

Without OUTDIR the files go to a new temporary directory. The directory is printed on stdout,
progress on stderr. The same shape and seed give the same bytes (with the same numpy).

Users fall into taste groups that favour a few genres; user activity is lognormal on top of 20
ratings each, and a user rates an item at most once. Each group ranks the items its own way (its
genres' popular items first) and draws most of its ratings from a steep power of that ranking,
the rest from a broad one, so that the members share their favourites and most users' nearest
neighbours have cosines well above 0.3, as in real rating data; the items' overall popularity
stays heavy-tailed. Values come from the user's bias, the item's quality and the group's liking of the item's
genres. Lines are sorted by user, then item, as the real files are; item ids are increasing
numbers with gaps, and the items first appear in the order users meet them. Everything is
vectorised (numpy), the text made as byte arrays: the ml25m shape takes about a minute.

Beside them, groups.txt gives the taste group each user was drawn from and, for each rated item,
the group whose members rate it most ("user ID GROUP", "item ID GROUP"), for measuring how well a
layout shows the groups (bench/layout_quality --groups).
"""

import argparse
import os
import sys
import tempfile
import time
from dataclasses import dataclass

from synthetic_ratings import np, ratings_per_user


@dataclass(frozen=True)
class Shape:
    users: int
    items: int
    ratings: int
    form: str  # "tab", "colons" or "csv"
    halves: bool  # half stars, else whole ones


SHAPES = {
    "tiny": Shape(60, 90, 1_500, "tab", False),
    "ml100k": Shape(943, 1_682, 100_000, "tab", False),
    "ml1m": Shape(6_040, 3_706, 1_000_209, "colons", False),
    "ml10m": Shape(69_878, 10_677, 10_000_054, "colons", True),
    "ml25m": Shape(162_541, 59_047, 25_000_095, "csv", True),
    "ml32m": Shape(200_948, 87_585, 32_000_204, "csv", True),
}

GENRES = ["Action", "Adventure", "Animation", "Children", "Comedy", "Crime", "Documentary",
          "Drama", "Fantasy", "Film-Noir", "Horror", "IMAX", "Musical", "Mystery", "Romance",
          "Sci-Fi", "Thriller", "War", "Western"]
GROUPS = 30
LEAST_PER_USER = 20
FAVOURITE_WEIGHT = 6.0
# A group's items: most draws follow a steep power of the group's own ranking (its members share
# their favourites, so most users' nearest neighbours have cosines well above 0.3, as in real
# data), the rest a broad one along the same ranking; the spread shuffles that ranking.
TASTE_SPREAD = 1.0
GROUP_OFFSET = 20.0
GROUP_EXPONENT = 2.0
BROAD_EXPONENT = 1.3
GROUP_SHARE = 0.85
ROWS_PER_PIECE = 2_000_000


def draw_items(rng, counts, weights):
    """For users with counts[u] ratings each, that many distinct items, drawn by weights
    (items, sums to 1). Returns (users, items) sorted by user, then item."""
    n_items = len(weights)
    cumulative = np.cumsum(weights)
    cumulative /= cumulative[-1]
    users = np.zeros(0, dtype=np.int64)
    items = np.zeros(0, dtype=np.int64)
    need = counts.copy()
    for attempt in range(12):
        wanted = np.flatnonzero(need > 0)
        if len(wanted) == 0:
            break
        # Draw more than needed, so that repeats leave enough; late rounds draw evenly, which
        # finishes the heaviest users quickly.
        draws = need[wanted] + need[wanted] // 2 + 8
        who = np.repeat(wanted, draws)
        if attempt < 6:
            what = np.searchsorted(cumulative, rng.random(len(who)), side="right")
            np.minimum(what, n_items - 1, out=what)
        else:
            what = rng.integers(0, n_items, len(who))
        keys = np.unique(np.concatenate([users * n_items + items, who * n_items + what]))
        # Keep old pairs and, per user, a random choice of the new ones up to the count.
        fresh = np.setdiff1d(keys, users * n_items + items, assume_unique=True)
        fresh = fresh[rng.permutation(len(fresh))]
        fresh_users = fresh // n_items
        order = np.argsort(fresh_users, kind="stable")
        fresh, fresh_users = fresh[order], fresh_users[order]
        first = np.searchsorted(fresh_users, fresh_users, side="left")
        rank = np.arange(len(fresh)) - first
        keep = fresh[rank < need[fresh_users]]
        merged = np.sort(np.concatenate([users * n_items + items, keep]))
        users, items = merged // n_items, merged % n_items
        need = counts - np.bincount(users, minlength=len(counts))
    assert need.sum() == 0, "could not draw every rating"
    return users, items


def make_ratings(rng, shape):
    n_users, n_items = shape.users, shape.items
    # Items: one to three genres, a quality, a popularity falling as a power of a random rank.
    genre_count = rng.integers(1, 4, n_items)
    genres = np.zeros((n_items, len(GENRES)), dtype=bool)
    for k in range(3):
        pick = rng.integers(0, len(GENRES), n_items)
        genres[np.arange(n_items), pick] |= k < genre_count
    rank = rng.permutation(n_items)
    popularity = 1.0 / (rank + 20.0) ** 1.05
    quality = rng.normal(0.0, 0.45, n_items)
    # Users: a taste group that favours three genres, a bias.
    group = rng.integers(0, GROUPS, n_users)
    bias = rng.normal(0.0, 0.45, n_users)
    favoured = np.zeros((GROUPS, len(GENRES)), dtype=bool)
    for g in range(GROUPS):
        favoured[g, rng.choice(len(GENRES), 3, replace=False)] = True
    liking = (genres[None, :, :] & favoured[:, None, :]).any(axis=2)  # groups x items

    counts = ratings_per_user(rng, n_users, n_items, shape.ratings,
                              min(LEAST_PER_USER, shape.ratings // n_users), 1.3)
    all_users, all_items = [], []
    for g in range(GROUPS):
        members = np.flatnonzero(group == g)
        # A group's own ranking of the items: the popular ones of its genres first, shuffled by
        # taste. Its popularity falls much faster along that ranking than the global one does,
        # so that the members share most of their items, as real audiences of a genre do.
        taste = (np.log(popularity) + np.log(FAVOURITE_WEIGHT) * liking[g]
                 + rng.gumbel(0.0, TASTE_SPREAD, n_items))
        group_rank = np.empty(n_items)
        group_rank[np.argsort(-taste, kind="stable")] = np.arange(n_items)
        own = 1.0 / (group_rank + GROUP_OFFSET) ** GROUP_EXPONENT
        broad = 1.0 / (group_rank + GROUP_OFFSET) ** BROAD_EXPONENT
        weights = GROUP_SHARE * own / own.sum() + (1.0 - GROUP_SHARE) * broad / broad.sum()
        users, items = draw_items(rng, counts[members], weights)
        all_users.append(members[users])
        all_items.append(items)
    users = np.concatenate(all_users)
    items = np.concatenate(all_items)
    order = np.lexsort((items, users))
    users, items = users[order], items[order]

    score = (3.5 + bias[users] + quality[items] + 0.6 * liking[group[users], items]
             + rng.normal(0.0, 0.8, len(users)))
    if shape.halves:
        stars = np.clip(np.rint(score * 2), 1, 10).astype(np.int64)  # halves
    else:
        stars = np.clip(np.rint(score), 1, 5).astype(np.int64) * 2
    start = rng.integers(830_000_000, 1_600_000_000, n_users)
    stamps = start[users] + rng.integers(0, 40_000_000, len(users))
    # An item's planted group: the taste group whose members rate it most (the lowest on a
    # tie); counted, not drawn, so the random stream and the other files stay as they were.
    by_group = np.bincount(group[users] * n_items + items,
                           minlength=GROUPS * n_items).reshape(GROUPS, n_items)
    item_group = np.where(by_group.max(axis=0) > 0, by_group.argmax(axis=0), -1)
    return users, items, stars, stamps, genres, group, item_group


def digits(values):
    """Decimal text of non-negative integers as (bytes n x width, length n), right-aligned."""
    width = max(1, len(str(int(values.max())))) if len(values) else 1
    out = np.empty((len(values), width), dtype=np.uint8)
    rest = values.copy()
    for j in range(width - 1, -1, -1):
        out[:, j] = 48 + rest % 10
        rest //= 10
    length = np.ones(len(values), dtype=np.int64)
    for j in range(1, width):
        length += values >= 10 ** j
    return out, length, True


def words(codes, vocabulary):
    """Text from a vocabulary by code, as (bytes n x width, length n), left-aligned."""
    width = max(len(w) for w in vocabulary)
    table = np.zeros((len(vocabulary), width), dtype=np.uint8)
    lengths = np.array([len(w) for w in vocabulary], dtype=np.int64)
    for k, w in enumerate(vocabulary):
        table[k, :len(w)] = np.frombuffer(w, dtype=np.uint8)
    return table[codes], lengths[codes], False


def render(fields, separator, line_end):
    """The lines of fields (each from digits or words), joined by separator, as bytes."""
    n = len(fields[0][1])
    sep = np.frombuffer(separator, dtype=np.uint8)
    end = np.frombuffer(line_end, dtype=np.uint8)
    line_length = sum(length for _, length, _ in fields) + len(sep) * (len(fields) - 1) + len(end)
    starts = np.concatenate([[0], np.cumsum(line_length)])
    out = np.empty(int(starts[-1]), dtype=np.uint8)
    at = starts[:-1].copy()
    for k, (chars, length, right) in enumerate(fields):
        width = chars.shape[1]
        column = np.arange(width)[None, :]
        skip = (width - length)[:, None] if right else np.zeros((n, 1), dtype=np.int64)
        valid = (column >= skip) & (column < skip + length[:, None])
        out[(at[:, None] + column - skip)[valid]] = chars[valid]
        at += length
        tail = sep if k + 1 < len(fields) else end
        for j, byte in enumerate(tail):
            out[at + j] = byte
        at += len(tail)
    return out.tobytes()


def write_ratings(path, shape, users, item_ids, stars, stamps):
    if shape.halves:
        values = [b"%d.%d" % (h // 2, 5 * (h % 2)) for h in range(11)]
    else:
        values = [b"%d" % (h // 2) for h in range(11)]
    separator = {"tab": b"\t", "colons": b"::", "csv": b","}[shape.form]
    with open(path, "wb") as f:
        if shape.form == "csv":
            f.write(b"userId,movieId,rating,timestamp\n")
        for begin in range(0, len(users), ROWS_PER_PIECE):
            piece = slice(begin, begin + ROWS_PER_PIECE)
            f.write(render([digits(users[piece] + 1), digits(item_ids[piece]),
                            words(stars[piece], values), digits(stamps[piece])],
                           separator, b"\n"))


TITLE_WORDS = ["Night", "Return", "Blue", "Lantern", "Summer", "Stranger", "River", "King",
               "Last", "Garden", "City", "Shadow", "Heart", "Road", "Winter", "Secret", "Star",
               "House", "Island", "Dream", "Game", "Storm", "Little", "Wild"]


def titles(rng, n):
    """Movie titles as the sets write them, some with a comma ("Garden, The (1994)"), some
    with quotes."""
    result = []
    years = rng.integers(1920, 2024, n)
    for k in range(n):
        a, b = rng.choice(TITLE_WORDS, 2, replace=False)
        kind = rng.integers(0, 8)
        if kind == 0:
            title = "%s %s, The" % (a, b)
        elif kind == 1:
            title = "%s, %s and the %s" % (a, b, a)
        elif kind == 2:
            title = '"%s" %s' % (a, b)
        else:
            title = "%s of the %s" % (a, b)
        result.append("%s (%d)" % (title, years[k]))
    return result


def csv_field(text):
    if any(c in text for c in ',"'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_titles(path, shape, rng, item_ids, genres):
    names = titles(rng, len(item_ids))
    genre_text = ["|".join(g for g, on in zip(GENRES, row) if on) for row in genres]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        if shape.form == "csv":
            f.write("movieId,title,genres\n")
            for k, name in enumerate(names):
                f.write("%d,%s,%s\n" % (item_ids[k], csv_field(name), genre_text[k]))
        elif shape.form == "colons":
            for k, name in enumerate(names):
                f.write("%d::%s::%s\n" % (item_ids[k], name, genre_text[k]))
        else:
            for k, name in enumerate(names):
                flags = "|".join("1" if on else "0" for on in genres[k])
                f.write("%d|%s|01-Jan-%s||http://movies.invalid/%d|%s\n"
                        % (item_ids[k], name, name[-5:-1], item_ids[k], flags))


def write_groups(path, group, item_ids, item_group):
    """The planted taste group of every user and every rated item, one a line: "user ID GROUP"
    or "item ID GROUP", ID as the rating list writes it, for bench/layout_quality."""
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.writelines("user %d %d\n" % (u + 1, g) for u, g in enumerate(group))
        f.writelines("item %d %d\n" % (item_ids[i], g) for i, g in enumerate(item_group)
                     if g >= 0)


def main():
    parser = argparse.ArgumentParser(description="Generates rating lists of known shapes.")
    parser.add_argument("shape", choices=list(SHAPES))
    parser.add_argument("outdir", nargs="?", help="directory for the files (default: a new one)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    args = parser.parse_args()
    shape = SHAPES[args.shape]
    outdir = args.outdir or tempfile.mkdtemp(prefix="orbitrelle-%s-" % args.shape)
    os.makedirs(outdir, exist_ok=True)
    started = time.monotonic()

    def report(what):
        print("%7.1f s  %s" % (time.monotonic() - started, what), file=sys.stderr)

    rng = np.random.default_rng(args.seed)
    users, items, stars, stamps, genres, group, item_group = make_ratings(rng, shape)
    report("%d users x %d items, %d ratings" % (shape.users, shape.items, len(users)))
    # Increasing ids with gaps, as the sets number their movies.
    item_ids = np.sort(rng.choice(3 * shape.items, shape.items, replace=False)) + 1
    names = {"tab": ("u.data", "u.item"), "colons": ("ratings.dat", "movies.dat"),
             "csv": ("ratings.csv", "movies.csv")}[shape.form]
    write_ratings(os.path.join(outdir, names[0]), shape, users, item_ids[items], stars, stamps)
    report("wrote %s" % names[0])
    write_titles(os.path.join(outdir, names[1]), shape, rng, item_ids, genres)
    report("wrote %s" % names[1])
    write_groups(os.path.join(outdir, "groups.txt"), group, item_ids, item_group)
    report("wrote groups.txt")
    print(outdir)


if __name__ == "__main__":
    main()
