"""Ids keep the dtype they came with (int, str, categorical) in every table the module returns
and every argument it takes, as a pandas user looks them up."""

import pickle

import numpy as np
import pandas as pd
import pytest

import orbitrelle

RATINGS = pd.DataFrame({"userId": [1, 1, 2, 2, 3, 3, 4],
                        "movieId": [198, 20, 198, 20, 20, 31, 31],
                        "rating": [4.0, 2.0, 5.0, 1.0, 3.0, 4.5, 2.0]})

# How a column of ids is made of the int ids, and the dtype that must come back.
DTYPES = {"int": (lambda ids: ids, np.dtype("int64")),
          "str": (lambda ids: ids.map(lambda k: f"m{k}"), np.dtype(object)),
          "categorical": (lambda ids: ids.astype("category"), "category")}


@pytest.fixture(params=DTYPES)
def frame(request):
    make, dtype = DTYPES[request.param]
    return RATINGS.assign(userId=make(RATINGS["userId"]), movieId=make(RATINGS["movieId"])), dtype


def test_ratings_and_similarities_keep_the_ids(frame):
    frame, dtype = frame
    ratings = orbitrelle.ratings(frame, progress=False)
    assert ratings.users.dtype == dtype and ratings.items.dtype == dtype
    assert pickle.loads(pickle.dumps(ratings)).items.equals(ratings.items)
    first, second = frame["userId"].iloc[0], frame["userId"].iloc[2]
    users = orbitrelle.similarities(ratings, "users", progress=False)
    assert users.index.dtype == users.columns.dtype == dtype
    assert users.loc[first, second] == users.loc[second, first] > 0
    top = orbitrelle.similarities(frame, "items", top=2, progress=False)
    assert (top["item"].dtype, top["neighbour"].dtype) == (dtype, dtype)
    movie = frame["movieId"].iloc[0]
    assert len(top[top["item"] == movie]) == 2
    titles = pd.DataFrame({"movieId": frame["movieId"].unique(), "title": ["A", "B", "C"]})
    merged = top.merge(titles, left_on="neighbour", right_on="movieId")
    assert len(merged) == len(top)


@pytest.mark.parametrize("lists", [False, True])
def test_graphs_keep_the_ids(frame, lists):
    frame, dtype = frame
    if lists:
        tops = [orbitrelle.similarities(frame, side, top=3, progress=False)
                for side in ("users", "items")]
        graph = orbitrelle.graph_from_lists(frame, *tops, threshold=0.1, progress=False)
    else:
        graph = orbitrelle.graph(frame, threshold=0.1, progress=False)
    users = graph.nodes[graph.nodes["kind"] == "user"]
    assert list(users["id"]) == list(frame["userId"].unique())
    if dtype != "category":  # users' and items' categories differ: one column holds both
        assert graph.nodes["id"].dtype == dtype
    user = frame["userId"].iloc[0]
    similar = graph.neighbours(user, kind="user")
    assert similar["id"].dtype == dtype and len(similar) > 0
    network = graph.to_networkx()
    assert ("user", user) in network and ("item", frame["movieId"].iloc[0]) in network
    copied = pickle.loads(pickle.dumps(graph))
    assert copied.nodes.equals(graph.nodes) and copied.edges.equals(graph.edges)


def test_the_edges_carry_the_full_similarity():
    users = orbitrelle.similarities(RATINGS, "users", progress=False)
    graph = orbitrelle.graph(RATINGS, users, threshold=0.1, neighbours=0, progress=False)
    among = graph.edges[graph.edges["kind"] == "among-users"]
    ids = graph.nodes["id"]
    full = [users.loc[ids[s], ids[t]] for s, t in zip(among["source"], among["target"])]
    assert list(among["similarity"]) == full and len(full) > 0
    assert list(among["label"]) == [round(value, 2) for value in full]
    weights = {(s[1], t[1]): w for s, t, w in graph.to_networkx().edges(data="weight")
               if s[0] == t[0] == "user"}
    assert sorted(weights.values()) == sorted(full)


def test_a_path_is_taken_wherever_a_table_is(tmp_path):
    RATINGS.to_csv(tmp_path / "ratings.csv", index=False)
    from_file = orbitrelle.ratings(tmp_path / "ratings.csv", progress=False)
    # The file's ids are its text.
    assert list(from_file.users) == ["1", "2", "3", "4"]
    for side in ("users", "items"):
        assert orbitrelle.similarities(str(tmp_path / "ratings.csv"), side, progress=False) \
            .to_numpy().tobytes() == orbitrelle.similarities(RATINGS, side, progress=False) \
            .to_numpy().tobytes()
    assert orbitrelle.graph(tmp_path / "ratings.csv", progress=False).document \
        == orbitrelle.graph(RATINGS, progress=False).document


def test_a_dask_frame_goes_to_the_dask_path():
    import dask.dataframe
    frame = dask.dataframe.from_pandas(RATINGS, npartitions=2)
    listed = orbitrelle.similarities(frame, "items", top=2, progress=False)
    expected = orbitrelle.similarities(RATINGS, "items", top=2, progress=False)
    listed = listed.compute(scheduler="synchronous")
    assert listed.to_numpy().tolist() == expected.to_numpy().tolist()
