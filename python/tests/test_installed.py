"""The module as installed, by cmake --install and by pip, imports and runs the example."""

import os
import pathlib
import shutil
import subprocess
import sys

import nbformat

from conftest import BUILD, SOURCE

# The notebook's code, then a look at what it made and where the module came from.
EXAMPLE = "\n".join(cell.source for cell in nbformat.read(
    SOURCE / "docs" / "orbitrelle.ipynb", as_version=4).cells if cell.cell_type == "code") + """
assert len(graph.nodes) == 69 and graph.page().startswith("<!DOCTYPE html>")
print(orbitrelle.__file__)
"""


def run_example(python, cwd, env=None):
    done = subprocess.run([str(python), "-c", EXAMPLE], cwd=cwd, capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": "", **(env or {})}, timeout=120)
    assert done.returncode == 0, done.stderr
    return pathlib.Path(done.stdout.strip().splitlines()[-1])


def test_cmake_install(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   capture_output=True)
    packages = prefix / "lib" / "python3" / "dist-packages"
    docs = prefix / "share" / "doc" / "orbitrelle" / "docs"
    module = run_example(sys.executable, docs, {"PYTHONPATH": str(packages)})
    assert module.is_relative_to(packages)


def test_pip_install_into_a_virtual_environment(tmp_path):
    # From a copy of the tree, so that pip's build folder stays out of the one tested.
    tree = tmp_path / "tree"
    shutil.copytree(SOURCE, tree, ignore=shutil.ignore_patterns(
        "build*", "node_modules", ".git", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    installed = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation",
                                "--no-index", "--quiet", str(tree)],
                               capture_output=True, text=True, timeout=600)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    module = run_example(venv / "bin" / "python", tree / "docs")
    assert module.is_relative_to(venv)
