"""Progress shows as progress: on a terminal's stderr, in a notebook never as an error."""

import os
import subprocess
import sys

import nbclient
import nbformat
import pytest

from conftest import BUILD

# Two phases of a step, each long enough for its bar to show, as the binding reports them.
STEP = """
import time
from orbitrelle._progress import Progress
with Progress(True) as shown:
    # None: nothing to show, and the binding reports nothing.
    report = shown.callback() or (lambda phase, percent: None)
    for phase in ("Reading the document", "Laying out the graph"):
        for percent in range(0, 100, 4):
            report(phase, percent)
            time.sleep(0.04)
print("done")
"""


def widgets_of_today():
    try:
        import ipywidgets
    except ImportError:
        return False
    return int(ipywidgets.__version__.split(".")[0]) >= 7


@pytest.mark.parametrize("tqdm_there", [True, False])
def test_in_a_terminal_progress_goes_to_stderr_or_nowhere(tqdm_there):
    hidden = "" if tqdm_there else "import sys; sys.modules['tqdm'] = None\n"
    done = subprocess.run([sys.executable, "-c", hidden + STEP], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(BUILD / "python")}, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "done\n"
    for phase in ("Reading the document", "Laying out the graph"):
        assert (phase in done.stderr) == tqdm_there, done.stderr


def test_in_a_notebook_progress_is_no_error_output(monkeypatch):
    notebook = nbformat.v4.new_notebook(cells=[nbformat.v4.new_code_cell(STEP)])
    # The kernel imports the module the tests import.
    monkeypatch.setenv("PYTHONPATH", str(BUILD / "python"))
    monkeypatch.setenv("PYDEVD_DISABLE_FILE_VALIDATION", "1")
    nbclient.NotebookClient(notebook, timeout=60, kernel_name="python3").execute()
    outputs = notebook.cells[0].outputs
    assert [o for o in outputs if o.get("name") == "stderr"] == []
    # Debian's ipywidgets 6 cannot draw tqdm's bars (nor nbclient run them): text then.
    if widgets_of_today():
        bars = [o for o in outputs if "application/vnd.jupyter.widget-view+json" in o.get("data", {})]
        assert len(bars) == 2, outputs
    else:
        shown = "".join(o["text"] for o in outputs if o.get("name") == "stdout")
        assert "Reading the document" in shown and "Laying out the graph" in shown, shown
        assert shown.endswith("done\n")
