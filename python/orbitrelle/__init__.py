"""Similarities of users and items, and their graph, from ratings in Python.

The work is done by the libraries of the Orbitrelle programs: the similarities are those
``orbitrelle-sims`` writes, the graph document the one ``orbitrelle`` writes, and its page and
pictures those of ``orbitrelle-view``, for the same data.
"""

from ._orbitrelle import __version__
from ._ratings import Ratings, ratings
from ._similarities import similarities
from ._graph import Graph, graph, graph_from_lists

__all__ = ["Ratings", "ratings", "similarities", "Graph", "graph", "graph_from_lists"]
