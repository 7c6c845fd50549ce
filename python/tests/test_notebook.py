"""The example notebook runs headless, converts to HTML, and that HTML shows the graph."""

import base64
import io
import os
import pathlib
import re
import shutil
import subprocess

import nbclient
import nbconvert
import nbformat
import pytest
from PIL import Image

from conftest import BUILD, SOURCE

HERE = pathlib.Path(__file__).parent
NOTEBOOK = SOURCE / "docs" / "orbitrelle.ipynb"


def test_the_notebook_is_committed_without_outputs():
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    for cell in notebook.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None


@pytest.fixture(scope="module")
def executed():
    """The example notebook run in a kernel that imports the module the tests import."""
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(BUILD / "python"), os.environ.get("PYTHONPATH", "")])
    os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"
    nbclient.NotebookClient(notebook, timeout=120, kernel_name="python3",
                            resources={"metadata": {"path": str(NOTEBOOK.parent)}}).execute()
    return notebook


def test_the_executed_notebook_shows_the_graph_in_chromium(executed, tmp_path):
    node = shutil.which("node")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not node or not chromium or not (SOURCE / "page" / "node_modules" / "playwright-core").exists():
        pytest.skip("needs node, chromium and the packages of page/ (tools/setup installs them)")
    notebook = executed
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


def screenshot(chromium, page, path):
    """A one-shot headless screenshot of the page, as a static render's preview takes it: no
    waiting for what a script draws later."""
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--window-size=1200,3000", f"--screenshot={path}", page.as_uri()],
                   check=True, capture_output=True, timeout=60)
    return Image.open(path).convert("RGB")


def colours(image):
    """The count of pixels of each colour but white and greys."""
    counts = image.getcolors(maxcolors=1 << 24)
    return {rgb: n for n, rgb in counts if max(rgb) - min(rgb) > 40}


def test_a_static_render_shows_the_picture(executed, tmp_path):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        pytest.skip("needs chromium")
    pictures = [base64.b64decode(output["data"]["image/png"]) for cell in executed.cells
                if cell.cell_type == "code" for output in cell.outputs
                if "image/png" in output.get("data", {})]
    assert len(pictures) == 1
    picture = Image.open(io.BytesIO(pictures[0])).convert("RGB")
    # The picture's three commonest colours, its nodes' and edges'.
    wanted = sorted(colours(picture).items(), key=lambda c: -c[1])[:3]
    page, _ = nbconvert.HTMLExporter().from_notebook_node(executed)
    (tmp_path / "static.html").write_text(page)
    shown = colours(screenshot(chromium, tmp_path / "static.html", tmp_path / "static.png"))
    # Without the picture in the frame, none of them shows: the colours are the picture's.
    (tmp_path / "bare.html").write_text(re.sub(r"data:image/png;base64,[A-Za-z0-9+/=]*", "",
                                               page))
    bare = colours(screenshot(chromium, tmp_path / "bare.html", tmp_path / "bare.png"))
    # The picture shows scaled to its cell, its colours' areas smaller.
    for rgb, count in wanted:
        assert shown.get(rgb, 0) > max(100, count / 50) and bare.get(rgb, 0) < shown[rgb] / 10, rgb
