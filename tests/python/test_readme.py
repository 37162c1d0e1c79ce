"""The Python examples of the README and of the manual's pages (docs/*.md)
run as they stand."""

import os
import re
import subprocess
import sys

import pytest

from conftest import ROOT

# Where the examples are: the README's one, the first lines of Getting
# started, and those of the surface, superposition and Python pages.
PAGES = ["README.md", "docs/getting_started.md", "docs/surfaces.md", "docs/superposition.md", "docs/python.md"]


def python_examples():
    found = []
    for page in [ROOT / "README.md"] + sorted((ROOT / "docs").glob("*.md")):
        blocks = re.findall(r"```python\n(.*?)```", page.read_text(), re.S)
        name = str(page.relative_to(ROOT))
        found += [pytest.param(name, code, id=f"{name}:{i + 1}") for i, code in enumerate(blocks)]
    return found


def test_every_page_keeps_its_examples():
    pages = {p.values[0] for p in python_examples()}
    assert sorted(pages) == sorted(PAGES)


@pytest.mark.parametrize("page,code", python_examples())
def test_example_runs(tmp_path, page, code):
    os.symlink(ROOT / "examples", tmp_path / "examples")
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, f"{page}: {done.stderr}"
    assert done.stdout.strip()
