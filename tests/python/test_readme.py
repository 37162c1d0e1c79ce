"""The examples of the README's Python section run as they stand."""

import os
import re
import subprocess
import sys

import pytest

from conftest import ROOT


def python_examples():
    text = (ROOT / "README.md").read_text()
    section = text.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def test_four_examples():
    assert len(python_examples()) == 4


@pytest.mark.parametrize("code", python_examples())
def test_example_runs(tmp_path, code):
    os.symlink(ROOT / "examples", tmp_path / "examples")
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip()
