"""pip install . into a venv and a wheel built by python3 -m build, each
used from outside the source tree with no PYTHONPATH.

Both work on a copy of the source tree (without its build folders), as a
clean clone would be. The venv sees the system's packages (NumPy, and for the
builds without isolation setuptools, wheel and pybind11 from Debian); nothing
comes from a package index (--no-index). The wheel is installed into a fresh
venv after the copy, and with it the build tree, is removed: the libraries
the module needs are in the wheel, found through the module's run path.
"""

import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "examples" / "1ubq.pdb"
VERSION = re.search(r"project\(\s*protkit\s+VERSION\s+([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)

# Imports the package and tells where it and the protkit libraries it loaded come from.
USE = """
import protkit
print(protkit.__version__)
print(protkit.__file__)
print('%.2f' % protkit.sasa(protkit.read(SAMPLE)).total)
with open('/proc/self/maps') as maps:
    print(sorted({line.split()[-1] for line in maps if 'libprotkit_' in line}))
"""


def run(args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    assert done.returncode == 0, "%s failed:\n%s\n%s" % (args, done.stdout[-4000:], done.stderr[-4000:])
    return done


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
    env.update(PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INDEX="1", PYTHONDONTWRITEBYTECODE="1")
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    env.update(extra)
    return env


def venv(path):
    run([sys.executable, "-m", "venv", "--system-site-packages", path])
    return path / "bin" / "python"


def use(python, where, cwd):
    """Runs USE with the venv's python and checks what it prints."""
    done = run([python, "-c", "SAMPLE = %r\n" % str(SAMPLE) + USE], cwd=cwd, env=clean_env())
    version, init, total, libraries = done.stdout.splitlines()
    assert version == VERSION
    assert Path(init).is_relative_to(where)
    assert float(total) == pytest.approx(4872.35, abs=0.005)
    libraries = eval(libraries)  # a list of paths printed by repr
    assert libraries, "the module loaded no protkit library"
    for library in libraries:
        assert Path(library).is_relative_to(Path(init).parent / "_libs"), library


@pytest.fixture(scope="module")
def source(tmp_path_factory):
    top = tmp_path_factory.mktemp("source") / "protkit"

    def ignore(folder, names):
        skipped = {n for n in names if n in ("__pycache__", "dist") or n.endswith(".egg-info")}
        if Path(folder) == ROOT:
            skipped |= {n for n in names if n.startswith(("build", ".git"))}
        return skipped

    shutil.copytree(ROOT, top, ignore=ignore, symlinks=True)
    return top


def test_pip_install_into_venv(source, tmp_path):
    python = venv(tmp_path / "v")
    run([python, "-m", "pip", "install", "--no-build-isolation", "."], cwd=source, env=clean_env())
    site = Path(run([python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"]).stdout.strip())
    use(python, site, tmp_path)


def test_wheel_works_without_the_build_tree(source, tmp_path):
    out = tmp_path / "dist"
    run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", out], cwd=source, env=clean_env())
    [wheel] = out.glob("protkit-%s-*.whl" % VERSION)
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        metadata = archive.read("protkit-%s.dist-info/METADATA" % VERSION).decode()
    for name in ("protkit/py.typed", "protkit/_protkit.pyi", "protkit/_libs/libprotkit_structfile.so.0",
                 "protkit-%s.dist-info/LICENSE" % VERSION):
        assert name in names, sorted(names)
    assert not [n for n in names if re.search(r"\.so$", n) and "/_libs/" in n], "a development link in the wheel"
    assert "License: MIT" in metadata

    shutil.rmtree(source)  # the build tree (build-python) with it
    python = venv(tmp_path / "fresh")
    run([python, "-m", "pip", "install", wheel], cwd=tmp_path, env=clean_env())
    site = Path(run([python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"]).stdout.strip())
    use(python, site, tmp_path)
