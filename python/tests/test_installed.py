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


def test_cmake_install_lands_where_python_looks(tmp_path):
    # Under the build's own prefix (/usr/local unless set), staged below a folder: what lands
    # there is what python3 imports from that prefix with no PYTHONPATH.
    prefix = pathlib.Path(subprocess.run(
        ["cmake", "-L", "-N", str(BUILD)], check=True, capture_output=True, text=True)
        .stdout.split("CMAKE_INSTALL_PREFIX:PATH=")[1].split()[0])
    staged = tmp_path / "staged"
    subprocess.run(["cmake", "--install", str(BUILD)], check=True, capture_output=True,
                   env={**os.environ, "DESTDIR": str(staged)})
    searched = [pathlib.Path(p) for p in sysconfig_paths() if pathlib.Path(p).is_relative_to(prefix)]
    found = [p for p in searched if (staged / p.relative_to("/") / "orbitrelle").is_dir()]
    assert found, f"no orbitrelle under {staged} in any of {searched}"
    packages = staged / found[0].relative_to("/")
    assert (packages / "orbitrelle" / "py.typed").exists()
    docs = staged / prefix.relative_to("/") / "share" / "doc" / "orbitrelle" / "docs"
    module = run_example(sys.executable, docs, {"PYTHONPATH": str(packages)})
    assert module.is_relative_to(packages)


def sysconfig_paths():
    """The folders the interpreter of the tests takes packages from."""
    done = subprocess.run([sys.executable, "-I", "-c", "import sys; print('\\n'.join(sys.path))"],
                          check=True, capture_output=True, text=True)
    return [line for line in done.stdout.splitlines() if line]


def test_pip_install_into_a_virtual_environment(tmp_path):
    # From a copy of the tree, so that pip's build folder stays out of the one tested.
    tree = tmp_path / "tree"
    shutil.copytree(SOURCE, tree, ignore=shutil.ignore_patterns(
        "build*", "node_modules", ".git", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    # The module of the tests' own build, brought up to date by pip's build step: what pip
    # installs and where is tested, not a second build of every library.
    installed = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation",
                                "--no-index", "--quiet", str(tree)],
                               capture_output=True, text=True, timeout=600,
                               env={**os.environ, "ORBITRELLE_CMAKE_BUILD_DIR": str(BUILD)})
    assert installed.returncode == 0, installed.stdout + installed.stderr
    module = run_example(venv / "bin" / "python", tree / "docs")
    assert module.is_relative_to(venv)
