"""Builds the module's binding with the project's CMake (only its target and what it links)."""

import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.egg_info import egg_info

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Orbitrelle VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        # ORBITRELLE_CMAKE_BUILD_DIR names a build folder of this tree that is configured already
        # (a developer's, or the tests' release build): its module is brought up to date and
        # taken, rather than every library built once more in a folder of pip's.
        given = os.environ.get("ORBITRELLE_CMAKE_BUILD_DIR")
        build = pathlib.Path(given).resolve() if given else (
            pathlib.Path(self.build_temp).resolve() / "cmake")
        if not given:
            subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build),
                            "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                            "-DORBITRELLE_BUILD_BENCH=OFF",
                            f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 6)))
        subprocess.run(["cmake", "--build", str(build), "--target", "_orbitrelle", "-j", jobs],
                       check=True)
        built = next((build / "python" / "orbitrelle").glob("_orbitrelle*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


# The build's folders, outside the tree (nothing of a build lands in it), one for each tree so
# that a second build reuses the first one's CMake build.
BUILD = pathlib.Path(tempfile.gettempdir()) / (
    "orbitrelle-pip-" + hashlib.sha256(str(ROOT).encode()).hexdigest()[:12])


class EggInfo(egg_info):
    # Its folder made when a build asks for it, not when setup.py is imported.
    def initialize_options(self):
        super().initialize_options()
        BUILD.mkdir(exist_ok=True)


setup(
    version=version(),
    packages=["orbitrelle"],
    package_dir={"orbitrelle": "python/orbitrelle"},
    ext_modules=[Extension("orbitrelle._orbitrelle", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "egg_info": EggInfo},
    package_data={"orbitrelle": ["py.typed", "*.pyi"]},
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
)
