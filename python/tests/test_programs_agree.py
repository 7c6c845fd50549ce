"""Each input form gives the similarities, document and outputs that the programs give."""

import csv
import pathlib

import numpy as np
import pandas as pd
import pytest
import scipy.sparse

import orbitrelle
from conftest import pivot_lines, read_similarity_file, run_program, PROGRAMS


def frame_form(frame):
    return orbitrelle.ratings(frame, user="who", item="what", value="stars", progress=False)


def sparse_form(frame):
    users = list(dict.fromkeys(frame["who"]))
    items = list(dict.fromkeys(frame["what"]))
    matrix = scipy.sparse.csr_matrix(
        (frame["stars"], (frame["who"].map(users.index), frame["what"].map(items.index))),
        shape=(len(users), len(items)))
    return orbitrelle.ratings(matrix, users=users, items=items, progress=False)


def dense_form(frame):
    users = list(dict.fromkeys(frame["who"]))
    items = list(dict.fromkeys(frame["what"]))
    array = np.full((len(users), len(items)), np.nan)
    array[frame["who"].map(users.index), frame["what"].map(items.index)] = frame["stars"]
    return orbitrelle.ratings(array, users=users, items=items, progress=False)


FORMS = [frame_form, sparse_form, dense_form]


@pytest.fixture(scope="module")
def programs_folder(rating_list, tmp_path_factory):
    """The programs' files for the ratings: each measure's similarity files, and for cosine the
    graph document and the viewer's outputs."""
    folder = tmp_path_factory.mktemp("programs")
    (folder / "ratings.csv").write_text(pivot_lines(rating_list))
    for measure in ("cosine", "pearson", "jaccard"):
        run_program("orbitrelle-sims", "ratings.csv", "--measure", measure, "--users",
                    f"{measure}.users.csv", "--items", f"{measure}.items.csv", cwd=folder)
        run_program("orbitrelle-sims", "ratings.csv", "--measure", measure, "--top", "3", "--min",
                    "0.1", "--users", f"{measure}.users_top.csv", "--items",
                    f"{measure}.items_top.csv", cwd=folder)
    run_program("orbitrelle", "ratings.csv", "cosine.users.csv", "cosine.items.csv", "0.3", "3",
                "show", cwd=folder)
    for output in ("ratings.view.html", "ratings.svg", "ratings.png", "ratings.graphml"):
        run_program("orbitrelle-view", "ratings.xml", output, cwd=folder)
    return folder


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("measure", ["cosine", "pearson", "jaccard"])
def test_similarities_are_the_programs_to_the_bit(form, measure, rating_list, programs_folder):
    ratings = form(rating_list)
    for side in ("users", "items"):
        names, expected = read_similarity_file(programs_folder / f"{measure}.{side}.csv")
        got = orbitrelle.similarities(ratings, side, measure=measure, progress=False)
        assert list(got.index) == names and list(got.columns) == names
        assert got.to_numpy().tobytes() == expected.tobytes(), (measure, side)


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("measure", ["cosine", "pearson", "jaccard"])
def test_top_lists_are_the_programs_to_the_bit(form, measure, rating_list, programs_folder):
    ratings = form(rating_list)
    for side in ("users", "items"):
        with open(programs_folder / f"{measure}.{side}_top.csv", newline="") as file:
            expected = list(csv.reader(file))
        got = orbitrelle.similarities(ratings, side, measure=measure, top=3, above=0.1,
                                      progress=False)
        # The file's third column also says how it was made ("similarity:cosine").
        assert list(got.columns)[:2] == expected[0][:2]
        assert expected[0][2].split(":")[0] == got.columns[2].split(":")[0] == "similarity"
        assert [[a, b] for a, b in zip(got.iloc[:, 0], got["neighbour"])] == [
            row[:2] for row in expected[1:]]
        assert got["similarity"].to_numpy().tobytes() == np.array(
            [float(row[2]) for row in expected[1:]]).tobytes()


def test_undefined_similarities_as_nan(rating_list):
    # The user and the item rated once have no pearson similarity at all, not even to themselves.
    got = orbitrelle.similarities(frame_form(rating_list), "users", measure="pearson",
                                  undefined="empty", progress=False)
    once = rating_list["who"].value_counts()
    single = once[once == 1].index[0]
    assert got.loc[single].isna().all()
    assert not got.isna().all(axis=None)


@pytest.mark.parametrize("form", FORMS)
def test_the_document_is_the_programs_byte_for_byte(form, rating_list, programs_folder):
    graph = orbitrelle.graph(form(rating_list), threshold=0.3, neighbours=3, show=True,
                             progress=False)
    assert graph.document == (programs_folder / "ratings.xml").read_bytes()


def test_given_similarities_make_the_same_document(rating_list, programs_folder):
    ratings = frame_form(rating_list)
    users = orbitrelle.similarities(ratings, "users", progress=False)
    items = orbitrelle.similarities(ratings, "items", progress=False)
    for given in ((users, items), (users.to_numpy(), items.to_numpy())):
        graph = orbitrelle.graph(ratings, *given, threshold=0.3, neighbours=3, progress=False)
        assert graph.document == (programs_folder / "ratings.xml").read_bytes()


def test_the_lists_document_is_the_programs_byte_for_byte(rating_list, tmp_path):
    # The rating list as a person writes it: quotes only where a name holds a space.
    (tmp_path / "list.csv").write_text("who,what,stars\n" + "".join(
        f'{u},"{i}",{v!r}\n' for u, i, v in zip(rating_list["who"], rating_list["what"],
                                                rating_list["stars"])))
    run_program("orbitrelle-sims", "list.csv", "--lists", "--top", "6", cwd=tmp_path)
    run_program("orbitrelle", "--lists", "list.csv", "list.users_top.csv", "list.items_top.csv",
                "0.3", "2", "show", cwd=tmp_path)
    expected = (tmp_path / "list.xml").read_bytes()
    ratings = frame_form(rating_list)
    tops = [orbitrelle.similarities(ratings, side, top=6, progress=False)
            for side in ("users", "items")]
    files = [tmp_path / "list.users_top.csv", tmp_path / "list.items_top.csv"]
    for data, given in ((rating_list, tops), (rating_list, files), (tmp_path / "list.csv", tops)):
        graph = orbitrelle.graph_from_lists(data, *given, threshold=0.3, neighbours=2,
                                            name="list", user="who", item="what",
                                            value="stars", progress=False)
        assert graph.document == expected, (type(data), type(given[0]))


def test_labels_are_the_label_files(rating_list, tmp_path):
    # Titles with commas and quotes, one item left without, and a label for no node.
    items = list(pd.unique(rating_list["what"]))
    titles = pd.Series([f'Title "{k}", part {k % 3}' for k in range(len(items) - 1)] + ["gone"],
                       index=items[1:] + ["no such item"])
    users = pd.Series({"u3": "Ann", "u5": "Bob"})
    (tmp_path / "list.csv").write_text("who,what,stars\n" + "".join(
        f'{u},"{i}",{v!r}\n' for u, i, v in zip(rating_list["who"], rating_list["what"],
                                                rating_list["stars"])))
    titles.to_csv(tmp_path / "titles.csv", header=False)
    users.to_csv(tmp_path / "names.csv", header=False)
    run_program("orbitrelle-sims", "list.csv", "--lists", "--top", "6", cwd=tmp_path)
    run_program("orbitrelle", "--lists", "list.csv", "list.users_top.csv", "list.items_top.csv",
                "0.3", "2", "show", "--item-labels", "titles.csv", "--user-labels", "names.csv",
                cwd=tmp_path)
    expected = (tmp_path / "list.xml").read_bytes()
    files = [tmp_path / "list.users_top.csv", tmp_path / "list.items_top.csv"]
    for given_users, given_items in ((users, titles), (users.reset_index(), titles.reset_index()),
                                     (tmp_path / "names.csv", tmp_path / "titles.csv")):
        graph = orbitrelle.graph_from_lists(rating_list, *files, threshold=0.3, neighbours=2,
                                            name="list", user="who", item="what", value="stars",
                                            user_labels=given_users, item_labels=given_items,
                                            progress=False)
        assert graph.document == expected, type(given_items)
        # The nodes keep their ids beside labels given as tables (a label file's are not read
        # here: its nodes are known by their labels).
        if isinstance(given_items, pathlib.Path):
            continue
        items_shown = graph.nodes[graph.nodes["kind"] == "item"]
        assert set(items_shown["id"]) <= set(items) and "Ann" in set(graph.nodes["label"])
        assert (items_shown["label"] == items_shown["id"].map(titles).fillna(
            items_shown["id"])).all()
    # With the lists as tables, the similarity edges of labelled nodes carry the lists' values
    # in full, found by the nodes' ids, not by their labels.
    tops = [pd.read_csv(f) for f in files]
    graph = orbitrelle.graph_from_lists(rating_list, *tops, threshold=0.3, neighbours=2,
                                        name="list", user="who", item="what", value="stars",
                                        user_labels=users, item_labels=titles, progress=False)
    listed = {(str(a), str(b)): v for top in tops for a, b, v in top.itertuples(index=False)}
    ids = graph.nodes["id"].astype(str).to_numpy()
    similar = graph.edges[graph.edges["kind"].isin(["among-users", "among-items"])]
    titled = 0
    for source, target, value in zip(similar["source"], similar["target"], similar["similarity"]):
        pair = (ids[source], ids[target])
        assert value == listed.get(pair, listed.get(pair[::-1])), pair
        titled += ids[source] in titles.index or ids[target] in titles.index
    assert titled


def test_saved_outputs_are_the_viewers(rating_list, programs_folder, tmp_path):
    graph = orbitrelle.Graph.read(programs_folder / "ratings.xml", progress=False)
    for saved, written in (("g.xml", "ratings.xml"), ("g.html", "ratings.view.html"),
                           ("g.svg", "ratings.svg"), ("g.png", "ratings.png"),
                           ("g.graphml", "ratings.graphml")):
        graph.save(tmp_path / saved)
        assert (tmp_path / saved).read_bytes() == (programs_folder / written).read_bytes(), saved
