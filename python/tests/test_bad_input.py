"""Bad input raises, with the message the programs give where they read the same thing."""

import numpy as np
import pandas as pd
import pytest

import orbitrelle
from conftest import pivot_lines, program_error, run_program

GOOD = pd.DataFrame({"user": ["a", "a", "b"], "item": ["x", "y", "x"], "value": [1.0, 2.0, 3.0]})


def dask_frame(frame):
    import dask.dataframe
    return dask.dataframe.from_pandas(frame, npartitions=1)


S = orbitrelle.similarities
THREE = pd.DataFrame({"user": ["a", "b", "c"], "item": ["x", "x", "x"], "value": [1.0, 2, 3]})
NAN = float("nan")

# Each wrong call, what it raises and the exact message: a wrong type TypeError, a wrong value or
# an argument with no use ValueError, both naming the argument and what it got; the programs'
# words where they read the same thing.
BAD_CALLS = {
    "no such column": (lambda: orbitrelle.ratings(GOOD, value="stars"), ValueError,
                       'the ratings have no column "stars" (columns: user, item, value)'),
    "unknown layout": (lambda: orbitrelle.ratings(GOOD.rename(columns={"user": "who"})),
                       ValueError, "the ratings have no user column: looked for user, userId, "
                       "user_id (columns: who, item, value); user= names it"),
    "text value": (lambda: orbitrelle.ratings(GOOD.assign(value=["1", "two", "3"])), ValueError,
                   "column \"value\", row 2: 'two' is not a valid floating point value"),
    "infinite value": (lambda: orbitrelle.ratings(GOOD.assign(value=[1, np.inf, 3])),
                       ValueError,
                       "column \"value\", row 2: 'inf' is not a valid floating point value"),
    "pair twice": (lambda: orbitrelle.ratings(pd.concat([GOOD, GOOD.iloc[[1]]])), ValueError,
                   'user "a" rates item "y" twice: ratings 2 and 4'),
    "names differing in case": (lambda: orbitrelle.ratings(GOOD.assign(user=["a", "a", "A"])),
                                ValueError, 'The user named "A" was already existing.'),
    "1 and '1'": (lambda: orbitrelle.ratings(GOOD.assign(user=[1, 1, "1"])), ValueError,
                  'The user named "1" was already existing.'),
    "NUL in a name, whole": (lambda: orbitrelle.ratings(GOOD.assign(user=["a\0b", "a\0b", "A\0B"])),
                             ValueError, 'The user named "A\0B" was already existing.'),
    "empty frame": (lambda: orbitrelle.ratings(GOOD.iloc[:0]), ValueError,
                    "data: The file holds no rating."),
    "no rating but NaN": (lambda: orbitrelle.ratings(GOOD.assign(value=NAN)), ValueError,
                          "data: The file holds no rating."),
    "Dask frame": (lambda: orbitrelle.ratings(dask_frame(GOOD)), TypeError,
                   "data: a Dask DataFrame is not read here whole; orbitrelle.dask computes its top "
                   "lists"),
    "Dask frame without top": (lambda: S(dask_frame(GOOD)), TypeError,
                               "data: a Dask DataFrame is not read here whole; orbitrelle.dask "
                               "computes its top lists"),
    "n x 3 array": (lambda: orbitrelle.ratings(np.ones((5, 3))), ValueError,
                    "data: an array is a users x items matrix, and this one of 5 x 3 looks like "
                    "rating rows: give them as a DataFrame (user, item, value), or matrix=True "
                    "for 3 items"),
    "list": (lambda: orbitrelle.ratings([[1, 2]]), TypeError,
             "data: expected a DataFrame, a path, a scipy.sparse matrix, a numpy array or "
             "Ratings, got list"),
    "names of a matrix for rows": (lambda: orbitrelle.ratings(GOOD, users=["a", "b"]), ValueError,
                                   "users= has no use with data of type DataFrame without "
                                   "matrix=True"),
    "columns of rows for a matrix": (lambda: orbitrelle.ratings(np.ones((2, 2)), user="u"),
                                     ValueError, "user= has no use with data of type ndarray"),
    "names short of the matrix": (lambda: orbitrelle.ratings(np.ones((2, 2)), users=["a"]),
                                  ValueError, "users: 1 names for a 2 x 2 matrix"),
    "misspelt keyword": (lambda: S(GOOD, neighbors=10), TypeError,
                         "similarities() got an unexpected keyword argument 'neighbors'"),
    "misspelt keyword of graph": (lambda: orbitrelle.graph(GOOD, neighbors=10), TypeError,
                                  "graph() got an unexpected keyword argument 'neighbors'"),
    "side": (lambda: S(GOOD, "user"), ValueError, 'side "user" is none of users, items'),
    "measure": (lambda: S(GOOD, measure="cos"), ValueError,
                'measure "cos" is none of cosine, pearson, jaccard'),
    "measure not text": (lambda: S(GOOD, measure=1), TypeError,
                         "measure: expected one of cosine, pearson, jaccard, got int 1"),
    "top as text": (lambda: S(GOOD, top="20"), TypeError,
                    "top: expected a whole number, got str '20'"),
    "top True": (lambda: S(GOOD, top=True), TypeError, "top: expected a whole number, got bool True"),
    "top 0": (lambda: S(GOOD, top=0), ValueError,
              'top "0" is not a whole number from 1 to 2147483647'),
    "top a fraction": (lambda: S(GOOD, top=1.5), ValueError,
                       'top "1.5" is not a whole number from 1 to 2147483647'),
    "top 2**31": (lambda: S(GOOD, top=2**31), ValueError,
                  'top "2147483648" is not a whole number from 1 to 2147483647'),
    "above NaN": (lambda: S(GOOD, top=2, above=NAN), ValueError, 'above "nan" is not a number'),
    "above without top": (lambda: S(GOOD, above=0.2), ValueError,
                          "above= has no use without top=: it bounds the top lists"),
    "undefined with top": (lambda: S(GOOD, top=20, undefined="empty"), ValueError,
                           "undefined= has no use with top=: the lists leave the undefined "
                           "similarities out"),
    "show as text": (lambda: orbitrelle.graph(GOOD, show="hide"), TypeError,
                     "show: expected True or False, got str 'hide'"),
    "threshold NaN": (lambda: orbitrelle.graph(GOOD, threshold=NAN), ValueError,
                      'threshold "nan" is not a valid number'),
    "neighbours a fraction": (lambda: orbitrelle.graph(GOOD, neighbours=2.7), ValueError,
                              'neighbours "2.7" is not a whole number from -2147483648 to '
                              "2147483647"),
    "users' matrix short of a user": (lambda: orbitrelle.graph(THREE, np.eye(2)), ValueError,
                                      "users_sims: an array of similarities is users x users in "
                                      "the ratings' order, 3 x 3 here, not 2 x 2"),
    "lists of a list": (lambda: orbitrelle.graph_from_lists(GOOD, [], []), TypeError,
                        "users_top: expected a DataFrame or a path, got list"),
    "a picture of no pixels": (lambda: orbitrelle.graph(GOOD).png(most_pixels=0), ValueError,
                               'most_pixels "0" is not at least 1'),
    "neighbours of a kind of none": (lambda: orbitrelle.graph(GOOD).neighbours("a", "users"),
                                     ValueError, 'kind "users" is none of user, item'),
}


@pytest.mark.parametrize("call, error, message", BAD_CALLS.values(), ids=BAD_CALLS.keys())
def test_bad_calls(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error and str(raised.value) == message


# The calls whose message is a program's, and the program's run on the same thing.
PROGRAMS_WORDS = {
    "top 2**31": ("orbitrelle-sims", "list.csv", "--lists", "--top", "2147483648"),
    "above NaN": ("orbitrelle-sims", "list.csv", "--lists", "--top", "2", "--min", "nan"),
    "threshold NaN": ("orbitrelle", "list.csv", "u.csv", "i.csv", "nan", "10", "show"),
    "neighbours a fraction": ("orbitrelle", "list.csv", "u.csv", "i.csv", "0.5", "2.7", "show"),
}


@pytest.mark.parametrize("case", PROGRAMS_WORDS)
def test_the_programs_words(case, tmp_path):
    GOOD.to_csv(tmp_path / "list.csv", index=False)
    program, *arguments = PROGRAMS_WORDS[case]
    expected = program_error(program, *arguments, cwd=tmp_path)
    # The module names its arguments, the programs their options.
    assert BAD_CALLS[case][2] == expected.replace("neighborssize", "neighbours").replace(
        "min", "above")


def test_empty_ratings_as_the_program_words_it(tmp_path):
    (tmp_path / "list.csv").write_text("")
    expected = program_error("orbitrelle-sims", "list.csv", "--lists", cwd=tmp_path)
    assert expected.replace("list.csv", "data") == BAD_CALLS["empty frame"][2]


def test_a_save_path_with_a_nul_byte_writes_nothing(tmp_path):
    graph = orbitrelle.graph(GOOD, progress=False)
    for path in (str(tmp_path / "fresh\0.svg"), tmp_path / "fresh\0.svg"):
        with pytest.raises(ValueError, match="^embedded null byte$"):
            graph.save(path)
    assert list(tmp_path.iterdir()) == []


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


GOOD_TOP = pd.DataFrame({"user": ["a"], "neighbour": ["b"], "similarity": [0.9]})


# Tables whose CSV the program refuses, and the module refuses as the program does: from their
# columns, which no CSV carries in between.
@pytest.mark.parametrize("ratings, users_top", [
    (GOOD, pd.DataFrame({"user": ["a"], "neighbour": ["c"], "similarity": [0.9]})),  # no such
    (GOOD, pd.DataFrame({"user": ["a"], "neighbour": ["a"], "similarity": [0.9]})),  # itself
    (GOOD, pd.DataFrame({"user": ["a"], "neighbour": ["b"], "similarity": ["high"]})),  # text
    (GOOD, pd.DataFrame({"user": ["a", None], "neighbour": ["b", "a"],
                         "similarity": [0.9, 0.1]})),  # a missing id
    (GOOD, pd.DataFrame({"user": ["a", "b", "a"], "neighbour": ["b", "a", "b"],
                         "similarity": [0.9, 0.9, 0.9]})),  # a pair twice
    (GOOD, pd.DataFrame({"item": ["a"], "neighbour": ["b"], "similarity": [0.9]})),  # the items'
    (pd.concat([GOOD, GOOD.iloc[:1]]), GOOD_TOP),  # a rating twice
    (GOOD.assign(value=[1.0, NAN, float("inf")]), GOOD_TOP),  # a value missing
    (GOOD.assign(value=[1.0, 2.0, float("inf")]), GOOD_TOP),  # an infinity
    (GOOD.assign(item=["x", None, "x"]), GOOD_TOP),  # an item missing
    (GOOD.iloc[:0], GOOD_TOP),  # no rating
])
def test_bad_lists_raise_the_programs_message(ratings, users_top, tmp_path):
    ratings.to_csv(tmp_path / "list.csv", index=False)
    users_top.to_csv(tmp_path / "users.csv", index=False)
    (tmp_path / "items.csv").write_text("item,neighbour,similarity\n")
    expected = program_error("orbitrelle", "--lists", "list.csv", "users.csv", "items.csv", "0.5",
                             "1", "show", cwd=tmp_path)
    with pytest.raises(ValueError) as raised:
        orbitrelle.graph_from_lists(ratings, users_top, tmp_path / "items.csv", threshold=0.5,
                                    neighbours=1, progress=False)
    assert str(raised.value) == expected.replace("users.csv", "users_top").replace(
        "list.csv", "data")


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
