"""The example notebook runs headless, converts to HTML, and that HTML shows the graph."""

import os
import pathlib
import shutil
import subprocess

import nbclient
import nbconvert
import nbformat
import pytest

from conftest import BUILD, SOURCE

HERE = pathlib.Path(__file__).parent
NOTEBOOK = SOURCE / "docs" / "orbitrelle.ipynb"


def test_the_notebook_is_committed_without_outputs():
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    for cell in notebook.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None


def test_the_executed_notebook_shows_the_graph_in_chromium(tmp_path):
    node = shutil.which("node")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not node or not chromium or not (SOURCE / "page" / "node_modules" / "playwright-core").exists():
        pytest.skip("needs node, chromium and the packages of page/ (tools/setup installs them)")
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    # The kernel imports the module the tests import.
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(BUILD / "python"), os.environ.get("PYTHONPATH", "")])
    os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"
    nbclient.NotebookClient(notebook, timeout=120, kernel_name="python3",
                            resources={"metadata": {"path": str(NOTEBOOK.parent)}}).execute()
    shown = [output for cell in notebook.cells if cell.cell_type == "code"
             for output in cell.outputs if "text/html" in output.get("data", {})]
    assert any("orbitrelle-graph" in output["data"]["text/html"] for output in shown)
    # A notebook draws stderr as an error: nothing of the example may land there.
    errors = [output for cell in notebook.cells if cell.cell_type == "code"
              for output in cell.outputs if output.get("name") == "stderr"]
    assert errors == []
    exporter = nbconvert.HTMLExporter(template_name="offline_notebook",
                                      extra_template_basedirs=[str(HERE)])
    page, _ = exporter.from_notebook_node(notebook)
    (tmp_path / "orbitrelle.html").write_text(page)
    checked = subprocess.run([node, str(HERE / "notebook_in_browser.mjs"),
                              str(tmp_path / "orbitrelle.html"),
                              str(BUILD / "python" / "notebook-screenshot.png")],
                             capture_output=True, text=True, timeout=120)
    assert checked.returncode == 0, checked.stdout + checked.stderr
