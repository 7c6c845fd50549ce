"""Progress of a long step as tqdm bars, one a phase, shown once a phase has taken half a second.

In a terminal the bars are tqdm's text on stderr. A notebook's kernel shows stderr as an error,
so there the bars are tqdm's widgets where ipywidgets 7 or later is installed, else its text on
stdout. Silent without tqdm or when not wanted.
"""

import sys

_SHOWN_AFTER = 0.5


def _in_notebook_kernel():
    """Whether this runs in a notebook's kernel (a terminal IPython is a terminal)."""
    ipython = sys.modules.get("IPython")
    if ipython is None:
        return False
    shell = ipython.get_ipython()
    return shell is not None and "IPKernelApp" in shell.config


def _widgets_drawn():
    """Whether the notebook draws tqdm's widgets: ipywidgets 7 on speak the protocol of today's
    notebooks; Debian's 6 speaks an older one, which nbclient cannot even execute."""
    try:
        import ipywidgets
    except ImportError:
        return False
    major = getattr(ipywidgets, "__version__", "0").split(".")[0]
    return major.isdigit() and int(major) >= 7


def _bar_maker():
    """The tqdm class the bars are made with and the options it needs here, or None."""
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    if not _in_notebook_kernel():
        return tqdm, {}
    if _widgets_drawn():
        from tqdm.notebook import tqdm as notebook_tqdm
        return notebook_tqdm, {}
    return tqdm, {"file": sys.stdout}


class Progress:
    def __init__(self, wanted):
        self._bar = None
        self._phase = None
        self._maker = _bar_maker() if wanted else None

    def callback(self):
        """What the binding calls with (phase, percent), or None to show nothing."""
        return self._update if self._maker is not None else None

    def _update(self, phase, percent):
        if phase != self._phase:
            self._end_phase(finished=True)
            self._phase = phase
            tqdm, options = self._maker
            self._bar = tqdm(total=100, desc=phase, unit="%", leave=False,
                             bar_format="{desc}: {percentage:3.0f}%|{bar}|", delay=_SHOWN_AFTER,
                             **options)
        # Through update, which shows nothing before the delay and redraws at most ten times a
        # second.
        self._bar.update(min(percent, 100.0) - self._bar.n)

    def _end_phase(self, finished):
        if self._bar is None:
            return
        # A phase that ended shows as done: a notebook's bar closed short of its total turns red.
        if finished:
            self._bar.n = 100
        self._bar.close()
        self._bar = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._end_phase(finished=exc[0] is None)
        return False
