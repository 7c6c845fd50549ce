#!/usr/bin/env python3
"""The top-K job of orbitrelle-sims --lists --top done as people write it with pandas and scipy:
read the rating list with pandas, the users x items matrix as scipy CSR with rows scaled to unit
length, and for a block of users at a time the sparse product with all users, made dense, each
row's K best found with argpartition and sorted; the items the same way. One process, as scipy's
products are.

    sims_scipy.py RATINGS K SAMPLE

RATINGS is a MovieLens-style ratings.csv (userId,movieId,rating,... with a header). Only SAMPLE
users and SAMPLE items, drawn at random (seed 1), are taken through their blocks; the script
prints the seconds of reading, of the sample of each side, and each side scaled to all its
nodes (seconds / sample x nodes), on stdout as `name seconds` lines.
"""

import sys
import time

import numpy as np
import pandas as pd
import scipy.sparse as sp

BLOCK = 500


def top_k_seconds(matrix, k, sample, rng):
    """Seconds to take the sampled rows of matrix (rows unit length) through the blocks."""
    rows = np.sort(rng.choice(matrix.shape[0], size=min(sample, matrix.shape[0]), replace=False))
    transposed = matrix.T.tocsr()
    started = time.monotonic()
    for begin in range(0, len(rows), BLOCK):
        block = rows[begin:begin + BLOCK]
        sims = (matrix[block] @ transposed).toarray()
        sims[np.arange(len(block)), block] = -np.inf  # not one's own neighbour
        best = np.argpartition(-sims, k, axis=1)[:, :k]
        values = np.take_along_axis(sims, best, axis=1)
        order = np.argsort(-values, axis=1, kind="stable")
        np.take_along_axis(best, order, axis=1)
    return time.monotonic() - started


def unit_rows(matrix):
    norms = np.sqrt(np.asarray(matrix.multiply(matrix).sum(axis=1)).ravel())
    norms[norms == 0] = 1.0
    return sp.diags(1.0 / norms) @ matrix


def main():
    path, k, sample = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    started = time.monotonic()
    ratings = pd.read_csv(path, usecols=[0, 1, 2])
    users, user_ids = pd.factorize(ratings.iloc[:, 0])
    items, item_ids = pd.factorize(ratings.iloc[:, 1])
    matrix = sp.csr_matrix((ratings.iloc[:, 2].to_numpy(dtype=np.float64), (users, items)),
                           shape=(len(user_ids), len(item_ids)))
    print("read %.2f" % (time.monotonic() - started), flush=True)
    rng = np.random.default_rng(1)
    for name, side in (("users", unit_rows(matrix)), ("items", unit_rows(matrix.T.tocsr()))):
        seconds = top_k_seconds(side.tocsr(), k, sample, rng)
        print("%s_sample %.2f" % (name, seconds), flush=True)
        print("%s_scaled %.1f" % (name, seconds / min(sample, side.shape[0]) * side.shape[0]),
              flush=True)


if __name__ == "__main__":
    main()
