"""The checks of the arguments every function shares: a wrong type raises TypeError, a wrong
value ValueError, each naming the argument and what it got, in the programs' words where a
program reads the same thing from its command line."""

import math
import numbers
import os

import numpy as np


def _got(value):
    return f"{type(value).__name__} {value!r}"


def is_path(value):
    return isinstance(value, (str, os.PathLike))


def is_dask(value):
    return type(value).__module__.split(".")[0] in ("dask", "dask_expr")


def refuse_dask(name, value):
    """A Dask collection is not read whole in this process."""
    if is_dask(value):
        raise TypeError(f"{name}: a Dask {type(value).__name__} is not read here whole; "
                        "orbitrelle.dask computes its top lists")


def whole(name, value, low, high):
    """value as an int from low to high: an integral float passes, a fraction does not."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a whole number, got {_got(value)}")
    if not (math.isfinite(value) and value == int(value) and low <= value <= high):
        raise ValueError(f'{name} "{value}" is not a whole number from {low} to {high}')
    return int(value)


def real(name, value, message="is not a valid number"):
    """value as a finite float; NaN and the infinities are no number a program reads."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a number, got {_got(value)}")
    if not math.isfinite(value):
        raise ValueError(f'{name} "{value}" {message}')
    return float(value)


def flag(name, value):
    """value as a bool: only True or False (numpy's too); "hide" is no False."""
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name}: expected True or False, got {_got(value)}")
    return bool(value)


def choice(name, value, choices):
    if not isinstance(value, str):
        raise TypeError(f"{name}: expected one of {', '.join(choices)}, got {_got(value)}")
    if value not in choices:
        raise ValueError(f'{name} "{value}" is none of {", ".join(choices)}')
    return value


def text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name}: expected a str, got {_got(value)}")
    return value
