"""Ratings and graphs pickle and deep-copy, so that another process can return them: a copy
gives what the original gives."""

import copy
import pickle

import pytest

import orbitrelle

COPIES = {"pickle": lambda thing: pickle.loads(pickle.dumps(thing, protocol=5)),
          "deepcopy": copy.deepcopy}


@pytest.mark.parametrize("how", COPIES)
def test_ratings_copy(how, rating_list):
    ratings = orbitrelle.ratings(rating_list, user="who", item="what", value="stars",
                                 progress=False)
    copied = COPIES[how](ratings)
    assert copied is not ratings and len(copied) == len(ratings)
    assert copied.users.equals(ratings.users) and copied.items.equals(ratings.items)
    for side in ("users", "items"):
        assert orbitrelle.similarities(copied, side, progress=False).equals(
            orbitrelle.similarities(ratings, side, progress=False))


@pytest.mark.parametrize("how", COPIES)
def test_graph_copy(how, rating_list):
    graph = orbitrelle.graph(rating_list, user="who", item="what", value="stars", threshold=0.2,
                             progress=False)
    copied = COPIES[how](graph)
    assert copied.document == graph.document
    assert copied.nodes.equals(graph.nodes) and copied.edges.equals(graph.edges)
    assert copied.page() == graph.page()


def test_every_public_name_has_its_arguments_and_a_docstring():
    import inspect
    import typing
    for name in orbitrelle.__all__:
        thing = getattr(orbitrelle, name)
        members = [thing] + [m for n, m in vars(thing).items()
                             if inspect.isclass(thing) and not n.startswith("_")]
        for member in members:
            assert (inspect.getdoc(member) or "").strip(), f"{name}.{member}"
            if inspect.isfunction(member):
                kinds = {p.kind for p in inspect.signature(member).parameters.values()}
                assert inspect.Parameter.VAR_KEYWORD not in kinds, f"{name}.{member}"
                # Annotated, in types that resolve: what a type checker and an IDE read.
                hints = typing.get_type_hints(member)
                wanted = {n for n in inspect.signature(member).parameters if n != "self"}
                assert "return" in hints and wanted <= hints.keys(), f"{name}.{member}"
    assert orbitrelle.__version__.count(".") >= 2
