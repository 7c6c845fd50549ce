#!/usr/bin/env python3
"""Writes the example ratings of orbitrelle: ratings.csv.

Thirty listeners rate forty records from 1 to 5. Three taste groups each love one genre
(rock, jazz, classical) and now and then rate the rest; two more listeners love rock and
electronic music; two casual listeners rate five records at random, and one has rated a single
world music record. Nobody loves world music. The similarity files beside it are made from
these ratings by orbitrelle-sims.

Run it from anywhere; it writes beside itself. The seed is fixed, so the bytes come out the
same every time. Plain Python, no third-party modules.
"""

import os
import random
import sys

SEED = 6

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


def write_ratings(path, users, items, ratings):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(",".join(["user"] + [quote(name) for name, _ in items]) + "\n")
        for user, row in zip(users, ratings):
            f.write(",".join([user] + ["" if r is None else str(r) for r in row]) + "\n")


def main():
    rng = random.Random(SEED)
    items = make_items()
    users, ratings = make_ratings(rng, items)

    here = os.path.dirname(os.path.abspath(__file__))
    write_ratings(os.path.join(here, "ratings.csv"), users, items, ratings)

    rated = sum(r is not None for row in ratings for r in row)
    print("%d users x %d items, %d ratings (%.0f%%)"
          % (len(users), len(items), rated, 100.0 * rated / (len(users) * len(items))),
          file=sys.stderr)


if __name__ == "__main__":
    main()
