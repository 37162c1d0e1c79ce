"""The type stubs: mypy over them accepts the API as users call it and
rejects wrong calls, and stubtest finds them in step with the built module."""

import os
import re
import subprocess
import sys

import pathlib

import pytest

import protkit
from conftest import ROOT

pytest.importorskip("mypy", reason="mypy (Debian's mypy) is not installed")
TYPING = ROOT / "tests" / "python" / "typing"


def mypy(*args):
    # mypy does not look at PYTHONPATH: MYPYPATH names the package under test.
    env = dict(os.environ, MYPYPATH=str(pathlib.Path(protkit.__file__).parents[1]))
    return subprocess.run(
        [sys.executable, "-m", *args], cwd=ROOT, env=env, capture_output=True, text=True
    )


def test_usage_type_checks():
    done = mypy("mypy", "--no-incremental", "--cache-dir", os.devnull, str(TYPING / "usage_ok.py"))
    assert done.returncode == 0, done.stdout + done.stderr


def test_wrong_calls_are_reported_on_their_lines():
    bad = TYPING / "usage_bad.py"
    wanted = {i for i, line in enumerate(bad.read_text().splitlines(), 1) if "# error" in line}
    done = mypy("mypy", "--no-incremental", "--cache-dir", os.devnull, str(bad))
    found = {int(n) for n in re.findall(r"usage_bad\.py:(\d+): error", done.stdout)}
    assert found == wanted, done.stdout


def test_stubs_match_the_module():
    done = mypy("mypy.stubtest", "protkit", "--allowlist", str(TYPING / "stubtest_allowlist.txt"))
    assert done.returncode == 0, done.stdout + done.stderr
