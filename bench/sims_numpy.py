#!/usr/bin/env python3
"""The job of orbitrelle-sims done as a user would with numpy and pandas: read the ratings with
pandas, the two cosine matrices as dense products on the BLAS numpy uses (OpenBLAS on Debian),
and each written with to_csv in the frame orbitrelle reads, undefined cells 0.

    sims_numpy.py RATINGS USERS_OUT ITEMS_OUT

Prints the seconds of each phase on stderr.
"""

import sys
import time

import numpy as np
import pandas as pd


def cosines(vectors):
    """Cosines of the rows of vectors (missing ratings 0); NaN for a row without ratings."""
    norms = np.sqrt(np.einsum("ij,ij->i", vectors, vectors))
    with np.errstate(divide="ignore", invalid="ignore"):
        sims = (vectors @ vectors.T) / np.outer(norms, norms)
    np.fill_diagonal(sims, np.where(norms > 0, 1.0, np.nan))
    return sims


def write(path, title, corner, names, sims):
    with open(path, "w", newline="") as f:
        f.write(title + "\r\n(no similarity defined: 0)\r\n")
        frame = pd.DataFrame(sims, index=pd.Index(names, name=corner), columns=names)
        frame.to_csv(f, na_rep="0", lineterminator="\r\n")
        f.write("end of the matrix\r\n\r\n")


def main():
    ratings_path, users_path, items_path = sys.argv[1:4]
    started = time.monotonic()
    ratings = pd.read_csv(ratings_path, index_col=0)
    dense = ratings.fillna(0.0).to_numpy(dtype=np.float64)
    read = time.monotonic()
    users = cosines(dense)
    items = cosines(np.ascontiguousarray(dense.T))
    computed = time.monotonic()
    write(users_path, "users' similarities by cosine, from " + ratings_path, "user",
          list(ratings.index), users)
    del users
    write(items_path, "items' similarities by cosine, from " + ratings_path, "item",
          list(ratings.columns), items)
    done = time.monotonic()
    print("read %.2f s, products %.2f s, to_csv %.2f s"
          % (read - started, computed - read, done - computed), file=sys.stderr)


if __name__ == "__main__":
    main()
