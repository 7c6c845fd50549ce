"""What the module's tests share: the programs of the same build, and small rating sets."""

import os
import pathlib
import subprocess

import numpy as np
import pandas as pd
import pytest

BUILD = pathlib.Path(os.environ.get("ORBITRELLE_BUILD_DIR", "build")).resolve()
SOURCE = pathlib.Path(os.environ.get("ORBITRELLE_SOURCE_DIR", ".")).resolve()
PROGRAMS = {"orbitrelle": BUILD / "driver" / "orbitrelle",
            "orbitrelle-sims": BUILD / "sims" / "orbitrelle-sims",
            "orbitrelle-view": BUILD / "view" / "orbitrelle-view"}


def run_program(name, *arguments, cwd):
    """The program's run, which must succeed; its console text."""
    done = subprocess.run([str(PROGRAMS[name]), *map(str, arguments)], cwd=cwd,
                          capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
    assert done.returncode == 0, done.stderr
    return done.stderr


def program_error(name, *arguments, cwd):
    """The message after "Error: " of a run that must fail, its location dropped."""
    done = subprocess.run([str(PROGRAMS[name]), *map(str, arguments)], cwd=cwd,
                          capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
    assert done.returncode == 2, done.stderr
    return done.stderr.strip().splitlines()[-1].removeprefix("Error: ")


@pytest.fixture(scope="session")
def rating_list():
    """Ratings with ties, a zero value, users and items rated once, in shuffled order: a row a
    rating, with a column the module must ignore."""
    rng = np.random.default_rng(7)
    users = [f"u{k}" for k in rng.permutation(24)]
    items = [f"Item {k}" for k in rng.permutation(17)]
    rows = []
    for u in users[:-1]:
        for i in rng.choice(items[:-1], size=rng.integers(1, 9), replace=False):
            rows.append((u, i, float(rng.integers(0, 6)) / 2))
    rows.append((users[-1], items[0], 4.0))
    rows.append((users[0], items[-1], 3.5))
    frame = pd.DataFrame(rows, columns=["who", "what", "stars"])
    frame = frame.sample(frac=1.0, random_state=3).reset_index(drop=True)
    frame["when"] = np.arange(len(frame))
    return frame


def pivot_lines(frame, user="who", item="what", value="stars"):
    """The dense matrix of the ratings as the programs read it, users and items in the order of
    their first appearance, values written to read back to the same doubles."""
    users = list(dict.fromkeys(frame[user]))
    items = list(dict.fromkeys(frame[item]))
    cells = {(u, i): v for u, i, v in zip(frame[user], frame[item], frame[value])}
    quoted = lambda name: f'"{name}"'
    lines = ["user," + ",".join(map(quoted, items))]
    for u in users:
        lines.append(quoted(u) + "," + ",".join(repr(cells[(u, i)]) if (u, i) in cells else ""
                                        for i in items))
    return "\n".join(lines) + "\n"


def read_similarity_file(path):
    """The matrix of a similarity file the similarity program wrote, as doubles."""
    lines = path.read_text().splitlines()[2:-2]
    names = [name.strip('"') for name in lines[0].split(",")[1:]]
    values = [[float(v) if v else np.nan for v in line.split(",")[1:]] for line in lines[1:]]
    return names, np.array(values)
