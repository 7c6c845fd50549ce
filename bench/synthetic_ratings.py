"""What bench/generate.py and bench/generate_lists.py share: numpy, and the users' activity.

Importing this module gives numpy as np: when the Python that runs the generator lacks it (a
pyenv or venv one first on PATH), the generator runs again under the system's Python, which on
Debian has it, and otherwise ends with a message naming the package.
"""

import os
import sys

try:
    import numpy as np
except ImportError:
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(
            system_python) and "ORBITRELLE_GENERATE_REEXEC" not in os.environ:
        os.environ["ORBITRELLE_GENERATE_REEXEC"] = "1"
        os.execv(system_python, [system_python] + sys.argv)
    sys.exit("%s needs numpy (on Debian: apt-get install python3-numpy)"
             % os.path.basename(sys.argv[0]))


def ratings_per_user(rng, users, items, total, least, spread):
    """How many of items each of users rates, summing exactly to total: least each, the rest
    shared out by a lognormal weight of the given spread (skewed activity), no user with more
    than half of the items."""
    most = items // 2
    assert users * most >= total
    counts = np.full(users, least, dtype=np.int64)
    weights = rng.lognormal(0.0, spread, users)
    left = total - counts.sum()
    while left > 0:
        room = most - counts
        w = np.where(room > 0, weights, 0.0)
        share = w / w.sum() * left
        add = np.minimum(np.floor(share).astype(np.int64), room)
        if add.sum() == 0:  # hand out the rest one by one, largest share first
            add[np.argsort(-share, kind="stable")[:left]] = 1
        counts += add
        left = total - counts.sum()
    assert counts.sum() == total and counts.max() <= most
    return counts
