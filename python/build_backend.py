"""The build backend of pyproject.toml: setuptools' own, with CMake among the
build requirements only when no CMake 3.25 or later is on the PATH.

Debian's cmake is a program, not a Python distribution, so a build without
isolation (pip --no-build-isolation, python3 -m build --no-isolation) would
otherwise find a requirement it cannot meet; with isolation and no CMake
installed, pip brings the one from the package index.
"""

import re
import shutil
import subprocess

from setuptools import build_meta as _setuptools
from setuptools.build_meta import *  # noqa: F401,F403 (the rest of the backend as it is)

_CMAKE_MINIMUM = (3, 25)


def _cmake_requirement():
    cmake = shutil.which("cmake")
    if cmake:
        done = subprocess.run([cmake, "--version"], capture_output=True, text=True)
        found = re.search(r"version (\d+)\.(\d+)", done.stdout)
        if done.returncode == 0 and found and tuple(map(int, found.groups())) >= _CMAKE_MINIMUM:
            return []
    return ["cmake>=%d.%d" % _CMAKE_MINIMUM]


def get_requires_for_build_wheel(config_settings=None):
    return _setuptools.get_requires_for_build_wheel(config_settings) + _cmake_requirement()


def get_requires_for_build_editable(config_settings=None):
    return _setuptools.get_requires_for_build_editable(config_settings) + _cmake_requirement()
