"""Builds the Python package protkit with the project's CMake build.

build_ext configures the CMake project in the build folder (Release, shared
libraries, no tests and no programs), builds the extension module and the protkit libraries
it links, installs the components python and libraries into a staging
folder, and copies into the package the module and, in protkit/_libs, each
shared library under its soname. The module finds them through its run path
$ORIGIN/_libs and the libraries each other through $ORIGIN, so the installed
package (or the wheel) needs neither the build tree nor LD_LIBRARY_PATH.

The version is the one of project() in CMakeLists.txt, which CMake gives
the module's protkit.__version__ too. CMAKE_BUILD_PARALLEL_LEVEL sets the
build's jobs (default: every processor).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
BUILD_BASE = "build-python"  # not build/, which scripts/test uses


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*protkit\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(protkit VERSION ...)")
    return found.group(1)


def pybind11_include():
    try:
        import pybind11
    except ImportError:
        return None  # CMake looks for Debian's pybind11-dev
    return pybind11.get_include()


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        temp = Path(self.build_temp).resolve()
        build, stage = temp / "cmake", temp / "stage"
        shutil.rmtree(stage, ignore_errors=True)
        cmake = shutil.which("cmake") or "cmake"
        configure = [
            cmake, "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_SHARED_LIBS=ON",
            "-DPROTKIT_BUILD_TESTS=OFF", "-DPROTKIT_BUILD_CLI=OFF", "-DPROTKIT_BUILD_PYTHON=ON",
            "-DPython3_EXECUTABLE=" + sys.executable,
            # The staging folder's layout is the package's: the module in
            # site/protkit, the libraries in site/protkit/_libs.
            "-DPROTKIT_PYTHON_INSTALL_DIR=site", "-DCMAKE_INSTALL_LIBDIR=site/protkit/_libs",
        ]
        include = pybind11_include()
        if include:
            configure.append("-DPROTKIT_PYBIND11_INCLUDE=" + include)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        subprocess.run(configure, check=True)
        subprocess.run([cmake, "--build", str(build), "--target", "protkit_python", "--parallel", jobs], check=True)
        for component in ("python", "libraries"):
            subprocess.run([cmake, "--install", str(build), "--prefix", str(stage), "--component", component],
                           check=True)

        package = stage / "site" / "protkit"
        [module] = package.glob("_protkit*.so")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(module, target)
        shutil.copyfile(package / "_version.py", target.parent / "_version.py")
        libs = target.parent / "_libs"
        shutil.rmtree(libs, ignore_errors=True)
        libs.mkdir()
        # A wheel holds no symbolic links: each library once, under the name the loader asks for.
        for soname in (package / "_libs").glob("libprotkit_*.so.*"):
            if re.search(r"\.so\.\d+$", soname.name):
                shutil.copyfile(soname, libs / soname.name)


(ROOT / BUILD_BASE).mkdir(exist_ok=True)
setup(
    version=project_version(),
    packages=["protkit"],
    package_dir={"": "python"},
    package_data={"protkit": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("protkit._protkit", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
