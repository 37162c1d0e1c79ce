"""The package works from an installed prefix, with PYTHONPATH at its site-packages."""

import os
import pathlib
import subprocess
import sys

import pytest

from conftest import ROOT

BUILD = os.environ.get("PROTKIT_BUILD_DIR")


@pytest.mark.skipif(not BUILD, reason="PROTKIT_BUILD_DIR names no build tree")
def test_installed_prefix_imports_and_computes(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)], check=True, capture_output=True)
    [init] = prefix.glob("**/protkit/__init__.py")
    site = init.parent.parent
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONPATH": str(site)}
    code = "import protkit; s = protkit.read('examples/1ubq.pdb'); print(protkit.sasa(s).total); print(protkit.__file__)"
    done = subprocess.run([sys.executable, "-c", code], cwd=ROOT, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    total, where = done.stdout.split()
    assert float(total) == pytest.approx(4872.35, abs=0.005)
    assert pathlib.Path(where).is_relative_to(prefix)
