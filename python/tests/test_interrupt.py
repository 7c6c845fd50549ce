"""Ctrl-C in a long step raises KeyboardInterrupt at once and leaves no file behind."""

import os
import signal
import threading
import time

import numpy as np
import pytest
import scipy.sparse

import orbitrelle


@pytest.fixture(scope="module")
def ratings():
    # Large enough that making its graph, or its picture, takes a few seconds.
    matrix = scipy.sparse.random(1500, 600, density=0.1, format="csr", random_state=1)
    matrix.data = np.random.default_rng(1).integers(1, 6, matrix.nnz).astype(float)
    return orbitrelle.ratings(matrix, progress=False)


def interrupted(call, after=0.3):
    """Seconds that call took until the SIGINT sent after a while stopped it."""
    timer = threading.Timer(after, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        timer.cancel()
    return time.monotonic() - start


def test_making_the_graph_stops(ratings):
    full = time.monotonic()
    graph = orbitrelle.graph(ratings, threshold=0.2, neighbours=5, progress=False)
    full = time.monotonic() - full
    # Stopped early, not at the end of the work: a loaded machine can slow one attempt as much
    # as the whole run took, so the best of three is taken.
    for _ in range(3):
        took = interrupted(lambda: orbitrelle.graph(ratings, threshold=0.2, neighbours=5,
                                                    progress=False), after=full / 10)
        if took < full / 2:
            break
    assert took < full / 2
    # What follows works as before.
    assert orbitrelle.graph(ratings, threshold=0.2, neighbours=5,
                            progress=False).document == graph.document


def test_drawing_the_picture_stops(ratings):
    graph = orbitrelle.graph(ratings, threshold=0.2, neighbours=5, progress=False)
    full = time.monotonic()
    graph.png(user_item_edges=True)
    full = time.monotonic() - full
    # As for the graph: the best of three, against the whole drawing's time.
    for _ in range(3):
        took = interrupted(lambda: graph.png(user_item_edges=True), after=full / 10)
        if took < full / 2:
            break
    assert took < full / 2


def test_an_interrupted_save_leaves_no_file(ratings, tmp_path):
    graph = orbitrelle.graph(ratings, threshold=0.2, neighbours=5, progress=False)
    interrupted(lambda: graph.save(tmp_path / "graph.png"))
    assert list(tmp_path.iterdir()) == []
