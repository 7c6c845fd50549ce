"""Bad input raises, with the message the programs give where they read the same thing."""

import numpy as np
import pandas as pd
import pytest

import orbitrelle
from conftest import pivot_lines, program_error, run_program

GOOD = pd.DataFrame({"user": ["a", "a", "b"], "item": ["x", "y", "x"], "value": [1.0, 2.0, 3.0]})


@pytest.mark.parametrize("frame, options, error, message", [
    (GOOD, {"value": "stars"}, ValueError,
     'the ratings have no column "stars" (columns: user, item, value)'),
    (GOOD.assign(value=["1", "two", "3"]), {}, ValueError,
     "column \"value\", row 2: 'two' is not a valid floating point value"),
    (pd.concat([GOOD, GOOD.iloc[[1]]]), {}, ValueError,
     'user "a" rates item "y" twice: ratings 2 and 4'),
    (GOOD.assign(user=["a", "a", "A"]), {}, ValueError,
     'The user named "A" was already existing.'),
])
def test_bad_ratings(frame, options, error, message):
    with pytest.raises(error) as raised:
        orbitrelle.ratings(frame, progress=False, **options)
    assert str(raised.value) == message


@pytest.mark.parametrize("top", [0, 1.5, True])
def test_top_is_a_whole_number_from_1(top):
    with pytest.raises(ValueError) as raised:
        orbitrelle.similarities(GOOD, "users", top=top, progress=False)
    assert str(raised.value) == f"top {top} is not a whole number from 1 to 2147483647"


def test_text_values_read_as_numbers():
    ratings = orbitrelle.ratings(GOOD.assign(value=["1", " 2.5 ", "3e0"]), progress=False)
    got = orbitrelle.similarities(ratings, "items", progress=False)
    assert got.to_numpy().tobytes() == orbitrelle.similarities(
        GOOD.assign(value=[1.0, 2.5, 3.0]), "items", progress=False).to_numpy().tobytes()


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "ratings.csv").write_text(pivot_lines(GOOD, "user", "item", "value"))
    run_program("orbitrelle-sims", "ratings.csv", cwd=tmp_path)
    return tmp_path


def with_lines(path, change):
    lines = path.read_text().splitlines(keepends=True)
    path.write_text("".join(change(lines)))


@pytest.mark.parametrize("users_sims, change", [
    # Not square: a column fewer than rows.
    (lambda s: s.iloc[:, :-1], lambda lines: lines[:2] + [
        ",".join(line.split(",")[:-1]) + "\r\n" for line in lines[2:-2]] + lines[-2:]),
    # An empty cell off the diagonal.
    (lambda s: s.mask(np.eye(2, k=1, dtype=bool)),
     lambda lines: lines[:3] + [lines[3].rsplit(",", 1)[0] + ",\r\n"] + lines[4:]),
])
def test_bad_similarities_raise_the_programs_message(users_sims, change, folder):
    ratings = orbitrelle.ratings(GOOD, progress=False)
    given = users_sims(orbitrelle.similarities(ratings, "users", progress=False))
    with_lines(folder / "ratings.users_sims.csv", change)
    expected = program_error("orbitrelle", "ratings.csv", "ratings.users_sims.csv",
                             "ratings.items_sims.csv", "0.5", "0", "show", cwd=folder)
    with pytest.raises(ValueError) as raised:
        orbitrelle.graph(ratings, given, threshold=0.5, neighbours=0, progress=False)
    # The same message, the program's file name where the module names its argument.
    assert str(raised.value) == expected.replace("ratings.users_sims.csv", "users_sims")


@pytest.mark.parametrize("users_top", [
    pd.DataFrame({"user": ["a"], "neighbour": ["c"], "similarity": [0.9]}),  # no such user
    pd.DataFrame({"user": ["a"], "neighbour": ["a"], "similarity": [0.9]}),  # itself
    pd.DataFrame({"user": ["a"], "neighbour": ["b"], "similarity": ["high"]}),  # no number
])
def test_bad_lists_raise_the_programs_message(users_top, tmp_path):
    GOOD.to_csv(tmp_path / "list.csv", index=False)
    users_top.to_csv(tmp_path / "users.csv", index=False)
    (tmp_path / "items.csv").write_text("item,neighbour,similarity\n")
    expected = program_error("orbitrelle", "--lists", "list.csv", "users.csv", "items.csv", "0.5",
                             "1", "show", cwd=tmp_path)
    with pytest.raises(ValueError) as raised:
        orbitrelle.graph_from_lists(GOOD, users_top, tmp_path / "items.csv", threshold=0.5,
                                    neighbours=1, progress=False)
    assert str(raised.value) == expected.replace("users.csv", "users_top")


DOCUMENT = (b'<?xml version="1.0"?>\n<GraphXML>\n<graph>\n<node name="a"/>\n<node name="b"/>\n'
            b'<edge source="a" target="b"/>\n</graph>\n</GraphXML>\n')


@pytest.mark.parametrize("document, message", [
    (DOCUMENT.replace(b'target="b"', b'target="c"'),
     'document:6: the edge\'s target "c" names no node'),
    (DOCUMENT.replace(b'name="b"/>', b'name="b">'),
     "document:7: malformed XML: Start-end tags mismatch"),
    (DOCUMENT.replace(b'name="b"', b'name="a"'), 'document:5: a second node named "a"'),
    (b"<GraphXML>\n</GraphXML>\n", "document: the document holds no <GraphXML><graph> element"),
])
def test_bad_documents_raise_the_viewers_message(document, message, tmp_path):
    (tmp_path / "graph.xml").write_bytes(document)
    expected = program_error("orbitrelle-view", "graph.xml", "graph.html", cwd=tmp_path)
    with pytest.raises(ValueError) as raised:
        orbitrelle.Graph(document, progress=False)
    # The viewer's message, its file named as the module names the argument, with the line.
    assert str(raised.value) == message == expected.replace("graph.xml", "document")
