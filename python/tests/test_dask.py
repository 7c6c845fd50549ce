"""The top lists on a Dask cluster of several worker processes on this machine: the similarity
program's bytes for ratings cut into parts, whatever a worker or the cluster does."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

dask = pytest.importorskip("dask")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import orbitrelle  # noqa: E402
import orbitrelle.dask  # noqa: E402
from conftest import run_program  # noqa: E402


def local_cluster(**options):
    return distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                    host="127.0.0.1", dashboard_address=":0", **options)


@pytest.fixture(scope="module")
def cluster():
    with local_cluster() as cluster, distributed.Client(cluster) as client:
        yield cluster, client


def run_command(*arguments, cwd):
    """The command's run: its exit status and console text."""
    done = subprocess.run([sys.executable, "-m", "orbitrelle.dask", *map(str, arguments)],
                          cwd=cwd, capture_output=True, text=True,
                          env={**os.environ, "LC_ALL": "C"}, stdin=subprocess.DEVNULL,
                          timeout=300)
    return done.returncode, done.stderr


def write_parts(frame, folder, parts):
    """The ratings as one list and as parts of it, each part with the header as a cluster's
    readers take such parts: (whole, [part, ...])."""
    whole = folder / "ratings.csv"
    frame.to_csv(whole, index=False)
    paths = []
    for k, rows in enumerate(np.array_split(np.arange(len(frame)), parts)):
        path = folder / f"part{k}.csv"
        frame.iloc[rows].to_csv(path, index=False)
        paths.append(path)
    return whole, paths


def program_lists(folder, whole, *options):
    run_program("orbitrelle-sims", whole, "--lists", *options, "--users", "p.users.csv",
                "--items", "p.items.csv", cwd=folder)
    return (folder / "p.users.csv").read_bytes(), (folder / "p.items.csv").read_bytes()


CASES = [("cosine", ["--top", "3"]), ("pearson", ["--top", "5", "--min", "0.1"]),
         ("jaccard", ["--top", "2", "--digits", "4"]), ("cosine", ["--top", "1000"])]


# Parts of several files, and a file read in parts of a few lines, with few and with many
# blocks: the program's two files, byte for byte, for every measure.
@pytest.mark.parametrize("measure, options", CASES)
def test_parts_on_the_cluster_give_the_programs_files(cluster, rating_list, tmp_path, measure,
                                                      options):
    whole, parts = write_parts(rating_list, tmp_path, 3)
    expected = program_lists(tmp_path, whole, "--measure", measure, *options)
    address = cluster[0].scheduler_address
    for inputs, more in (([*parts], ["--blocks", "1"]), ([*parts], ["--blocks", "10"]),
                         ([whole], ["--part-bytes", "150"])):
        status, console = run_command(*inputs, "--measure", measure, *options, *more,
                                      "--scheduler", address, "--users", "d.users.csv",
                                      "--items", "d.items.csv", cwd=tmp_path)
        assert status == 0, console
        got = (tmp_path / "d.users.csv").read_bytes(), (tmp_path / "d.items.csv").read_bytes()
        assert got == expected, (inputs, more)


# A Dask DataFrame gives the module's own top lists, in its order.
def test_a_dask_frame_gives_the_modules_lists(cluster, rating_list):
    frame = dd.from_pandas(rating_list, npartitions=4, sort=False)
    for side in ("users", "items"):
        expected = orbitrelle.similarities(rating_list, side, top=4, measure="pearson",
                                           user="who", item="what", value="stars",
                                           progress=False)
        for compute in (True, False):
            got = orbitrelle.dask.similarities(frame, side, top=4, measure="pearson",
                                               user="who", item="what", value="stars",
                                               blocks=3, compute=compute, progress=False)
            if not compute:
                assert isinstance(got, dd.DataFrame)
                got = got.compute().reset_index(drop=True)
            assert list(got.columns) == list(expected.columns)
            for column in expected.columns[:2]:
                assert list(map(str, got[column])) == list(map(str, expected[column]))
            assert got["similarity"].to_numpy().tobytes() == \
                expected["similarity"].to_numpy().tobytes()


class KillOnFirstPair(distributed.WorkerPlugin):
    """Ends its worker's process when the first task of two blocks starts anywhere."""

    def __init__(self, marker):
        self.marker = marker

    def transition(self, key, start, finish, **kwargs):
        if finish == "executing" and "-pair-" in str(key):
            try:
                os.close(os.open(self.marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
            except FileExistsError:
                return
            os._exit(9)


# A worker that dies in the middle of the run costs its tasks' retry, not the result.
def test_a_worker_killed_during_the_run_changes_nothing(rating_list, tmp_path):
    whole, parts = write_parts(rating_list, tmp_path, 3)
    expected = program_lists(tmp_path, whole, "--top", "3")
    with local_cluster() as cluster, distributed.Client(cluster) as client:
        client.register_worker_plugin(KillOnFirstPair(str(tmp_path / "killed")))
        status, console = run_command(*parts, "--top", "3", "--blocks", "5", "--scheduler",
                                      cluster.scheduler_address, "--users", "d.users.csv",
                                      "--items", "d.items.csv", cwd=tmp_path)
    assert (tmp_path / "killed").exists()
    assert status == 0, console
    assert ((tmp_path / "d.users.csv").read_bytes(),
            (tmp_path / "d.items.csv").read_bytes()) == expected


def outputs(folder):
    return sorted(p.name for p in folder.iterdir() if "top" in p.name or p.name.startswith("d."))


# What ends a run with an error leaves no file: a scheduler that cannot be reached, a rating
# given twice in two parts, a bad line past the first part (named by its line in the file).
def test_errors_leave_no_file(cluster, rating_list, tmp_path):
    whole, parts = write_parts(rating_list, tmp_path, 3)
    address = cluster[0].scheduler_address
    (tmp_path / "again.csv").write_text("who,what,stars\n" + rating_list.iloc[5:6].to_csv(
        index=False, header=False, columns=["who", "what", "stars"]))
    lines = whole.read_text().splitlines()
    lines[40] = lines[40].split(",")[0] + ",x,y"
    (tmp_path / "bad.csv").write_text("\n".join(lines) + "\n")
    row = rating_list.iloc[5]
    cases = [([whole, "--scheduler", "tcp://127.0.0.1:9"], "cannot reach the scheduler at "
              "tcp://127.0.0.1:9: Timed out trying to connect to tcp://127.0.0.1:9 after 5 s"),
             ([*parts, "again.csv", "--scheduler", address],
              f'The pair of user "{row["who"]}" and item "{row["what"]}" stands twice in the '
              "ratings."),
             (["bad.csv", "--part-bytes", "200", "--scheduler", address],
              'bad.csv:41: Field 3 (the value) "y" is not a number.')]
    for arguments, message in cases:
        status, console = run_command(*arguments, "--top", "3", "--users", "d.users.csv",
                                      "--items", "d.items.csv", cwd=tmp_path)
        assert status == 2, console
        assert [line for line in console.splitlines() if "Error" in line] == \
            [f"Error: {message}"], console
        assert outputs(tmp_path) == [], console


# A worker that runs out of its memory limit, each time the task is tried, ends the run with an
# error that says so, and no file.
def test_a_worker_out_of_memory_is_an_error(rating_list, tmp_path):
    # The items' lists alone take 200,000 x 200 neighbours of 16 bytes.
    frame = pd.DataFrame({"who": np.repeat(np.arange(4000), 50), "what": np.arange(200_000),
                          "stars": 1.0}).drop_duplicates(["who", "what"])
    frame.to_csv(tmp_path / "ratings.csv", index=False)
    # Workers that neither pause nor spill near the limit, but are stopped past it.
    with dask.config.set({"distributed.worker.memory.pause": False,
                          "distributed.worker.memory.spill": False,
                          "distributed.worker.memory.target": False,
                          "distributed.scheduler.allowed-failures": 1}), \
            local_cluster(memory_limit="250MB") as cluster:
        status, console = run_command("ratings.csv", "--top", "200", "--blocks", "1",
                                      "--scheduler", cluster.scheduler_address, cwd=tmp_path)
    assert status == 2, console
    errors = [line for line in console.splitlines() if "Error" in line]
    assert len(errors) == 1 and "memory limit" in errors[0], console
    assert outputs(tmp_path) == [], console


def random_block(rng, entities, features):
    """A block's (starts, features, values): each entity a few of the features, ascending."""
    rated = [np.sort(rng.choice(features, size=rng.integers(1, 8), replace=False))
             for _ in range(entities)]
    starts = np.concatenate([[0], np.cumsum([len(r) for r in rated])]).astype(np.int32)
    return (starts, np.concatenate(rated).astype(np.int32),
            rng.integers(1, 6, size=int(starts[-1])).astype(np.float64))


# A task's lists follow the order of the features alone, whether their numbers lie close
# together or far apart (as the features of a very large set do in a small block).
def test_a_tasks_lists_follow_the_order_of_the_features_alone():
    rng = np.random.default_rng(7)
    first, second = random_block(rng, 30, 12), random_block(rng, 25, 12)

    def spread(block):
        return block[0], block[1] * 40_000_000 + 3, block[2]

    for measure in ("cosine", "pearson", "jaccard"):
        for blocks in ((first, (None, None, None)), (first, second)):
            near = orbitrelle._orbitrelle.block_top_lists(*blocks[0], *blocks[1],
                                                          measure=measure, top=4)
            far_second = blocks[1] if blocks[1][0] is None else spread(blocks[1])
            far = orbitrelle._orbitrelle.block_top_lists(*spread(blocks[0]), *far_second,
                                                         measure=measure, top=4)
            assert len(near) == len(far) and sum(len(n[0]) for n in near) > 0
            for n, f in zip(near, far):
                assert all(a.tobytes() == b.tobytes() for a, b in zip(n, f)), measure


# Blocks hold like shares of the ratings however the entities' ratings are spread (a task's
# memory follows its blocks' ratings): an entity above a share stands alone, no block is empty.
@pytest.mark.parametrize("rated, blocks, bounds", [
    ([1] * 8, 4, [0, 2, 4, 6, 8]),
    ([100] + [1] * 9, 3, [0, 1, 10]),
    ([1] * 9 + [30], 2, [0, 9, 10]),
    ([4, 4, 1, 1, 1, 1, 1, 1, 1, 1], 2, [0, 2, 10]),
    ([5], 3, [0, 1]),
])
def test_blocks_hold_like_shares_of_the_ratings(rated, blocks, bounds):
    assert list(orbitrelle.dask._bounds(np.array(rated), blocks)) == bounds
