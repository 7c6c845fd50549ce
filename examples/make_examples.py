#!/usr/bin/env python3
"""Writes the example input of orbitrelle: ratings.csv, users_sims.csv and items_sims.csv.

Thirty listeners rate forty records from 1 to 5. Three taste groups each love one genre
(rock, jazz, classical) and now and then rate the rest; two more listeners love rock and
electronic music; two casual listeners rate five records at random, and one has rated a single
world music record. Nobody loves world music. The similarities are cosines of the rating
vectors, a missing rating counting as 0.

Run it from anywhere; it writes beside itself. The seed is fixed, so the bytes come out the
same every time. Plain Python, no third-party modules.
"""

import math
import os
import random
import sys

SEED = 6
THRESHOLD = 0.5  # the threshold the example run uses; only for the summary on stderr

GENRES = ["rock", "jazz", "classical", "electronic", "world"]
ITEMS_PER_GENRE = {"rock": 11, "jazz": 11, "classical": 11, "electronic": 4, "world": 3}

# A few record titles stand in for item codes, to show names with blanks, an ampersand and a
# byte above 127. Blanks outside quotes are dropped when the tool reads a field, so these are
# written in double quotes. Apostrophes and commas would need more care; there are none.
TITLES = {
    ("rock", 0): "Rock & Roll",
    ("rock", 5): "Garage Days",
    ("jazz", 0): "Late Night Jazz",
    ("jazz", 7): "Blue Hour",
    ("classical", 0): "Café Concerto",
    ("electronic", 1): "Pulse & Drift",
    ("world", 0): "Desert Songs",
}

# Fans: (how many, the genres they love). Fans rate most records of a loved genre, mostly
# high, and now and then any other record, mostly low.
FANS = [
    (9, ["rock"]),
    (8, ["jazz"]),
    (8, ["classical"]),
    (2, ["rock", "electronic"]),
]
P_LOVED = 0.75
P_OTHER = 0.13

# Casual listeners: (how many, the genres they pick from, ratings each), at random. The last
# one has rated a single world record and nothing else.
CASUALS = [
    (2, GENRES, 5),
    (1, ["world"], 1),
]


def quote(name):
    return '"' + name + '"' if " " in name else name


def make_items():
    items = []  # (name, genre)
    number = 1
    for genre in GENRES:
        for k in range(ITEMS_PER_GENRE[genre]):
            items.append((TITLES.get((genre, k), "I%03d" % number), genre))
            number += 1
    return items


def make_ratings(rng, items):
    ratings = []  # one list per user: rating or None per item
    for count, loved in FANS:
        for _ in range(count):
            row = [None] * len(items)
            for j, (_, genre) in enumerate(items):
                if genre in loved:
                    if rng.random() < P_LOVED:
                        row[j] = rng.choice([3, 4, 4, 5, 5, 5])
                elif rng.random() < P_OTHER:
                    row[j] = rng.choice([1, 2, 2, 3, 3, 4])
            ratings.append(row)
    for count, genres, size in CASUALS:
        pool = [j for j, (_, genre) in enumerate(items) if genre in genres]
        for _ in range(count):
            row = [None] * len(items)
            for j in rng.sample(pool, size):
                row[j] = rng.randint(1, 5)
            ratings.append(row)
    users = ["U%03d" % (i + 1) for i in range(len(ratings))]
    # Shuffle the users so that the groups do not sit in blocks of consecutive rows.
    order = list(range(len(users)))
    rng.shuffle(order)
    return users, [ratings[i] for i in order]


def cosines(vectors):
    norms = [math.sqrt(sum(x * x for x in v)) for v in vectors]
    n = len(vectors)
    sims = [[0.0] * n for _ in range(n)]
    for i in range(n):
        sims[i][i] = 1.0
        for j in range(i + 1, n):
            if norms[i] > 0 and norms[j] > 0:
                dot = sum(a * b for a, b in zip(vectors[i], vectors[j]))
                sims[i][j] = sims[j][i] = min(1.0, dot / (norms[i] * norms[j]))
    return sims


def write_ratings(path, users, items, ratings):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(",".join(["user"] + [quote(name) for name, _ in items]) + "\n")
        for user, row in zip(users, ratings):
            f.write(",".join([user] + ["" if r is None else str(r) for r in row]) + "\n")


def write_sims(path, title, corner, names, sims):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(title + "\n\n")
        f.write(",".join([corner] + [quote(n) for n in names]) + "\n")
        for name, row in zip(names, sims):
            f.write(",".join([quote(name)] + ["%.6g" % v for v in row]) + "\n")
        f.write("\n# end\n")


def summary(kind, names, sims):
    n = len(names)
    pairs = sum(1 for i in range(n) for j in range(i + 1, n) if sims[i][j] > THRESHOLD)
    alone = [names[i] for i in range(n)
             if not any(sims[i][j] > THRESHOLD for j in range(n) if j != i)]
    print("%s: %d pairs above %g; without any: %s"
          % (kind, pairs, THRESHOLD, ", ".join(alone) or "none"), file=sys.stderr)


def main():
    rng = random.Random(SEED)
    items = make_items()
    users, ratings = make_ratings(rng, items)
    dense = [[0 if r is None else r for r in row] for row in ratings]
    user_sims = cosines(dense)
    item_sims = cosines([list(col) for col in zip(*dense)])
    item_names = [name for name, _ in items]

    here = os.path.dirname(os.path.abspath(__file__))
    write_ratings(os.path.join(here, "ratings.csv"), users, items, ratings)
    write_sims(os.path.join(here, "users_sims.csv"),
               "Cosine similarities of the example users", "user", users, user_sims)
    write_sims(os.path.join(here, "items_sims.csv"),
               "Cosine similarities of the example items", "item", item_names, item_sims)

    rated = sum(r is not None for row in ratings for r in row)
    print("%d users x %d items, %d ratings (%.0f%%)"
          % (len(users), len(items), rated, 100.0 * rated / (len(users) * len(items))),
          file=sys.stderr)
    summary("users", users, user_sims)
    summary("items", item_names, item_sims)


if __name__ == "__main__":
    main()
