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


def test_every_phase_stops_where_it_is_interrupted(ratings):
    """Ctrl-C at the start of each phase that graph() reports (the same points on every run: the
    data are made from fixed seeds, and every phase is reported however short), raised where
    the progress shows it; the call ends soon after, and what follows works as before. Soon: a
    generous bound for a loaded machine (bench figures measure the stop in each phase)."""
    phases = []

    def record(phase, percent):
        if not phases or phases[-1][0] != phase:
            phases.append((phase, time.monotonic()))

    def call(progress):
        from orbitrelle import _progress

        class Reported(_progress.Progress):
            def callback(self):
                return progress

        saved = {name: getattr(module, "Progress") for name, module in MODULES.items()}
        for module in MODULES.values():
            module.Progress = Reported
        try:
            return orbitrelle.graph(ratings, threshold=0.2, neighbours=5, progress=True)
        finally:
            for name, module in MODULES.items():
                module.Progress = saved[name]

    start = time.monotonic()
    graph = call(record)
    full = time.monotonic() - start
    names = [phase for phase, _ in phases]
    assert len(names) >= 6, names
    for name in names:
        for _ in range(3):
            asked = []

            def stop(phase, percent, name=name, asked=asked):
                if phase == name and not asked:
                    asked.append(time.monotonic())
                    raise KeyboardInterrupt

            with pytest.raises(KeyboardInterrupt):
                call(stop)
            took = time.monotonic() - asked[0]
            if took < SOON:
                break
        assert took < SOON, (name, took, full)
    assert call(None).document == graph.document


# Seconds within which a call ends once asked to stop, five times the aim of 0.2.
SOON = 1.0
MODULES = {name: __import__(f"orbitrelle.{name}", fromlist=["Progress"])
           for name in ("_graph", "_ratings", "_similarities")}
