"""Shared helpers of the Python tests: the data files and the protkit program.

ctest sets PYTHONPATH to the build tree's package, PROTKIT_BIN to the built
programs and PROTKIT_TEST_DATA to tests/data."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = pathlib.Path(os.environ.get("PROTKIT_TEST_DATA", ROOT / "tests" / "data"))
BIN = pathlib.Path(os.environ.get("PROTKIT_BIN", ROOT / "build" / "bin"))


def data(name):
    return str(DATA / name)


def run_cli(*args, check=True):
    """Runs the protkit program; returns its standard output."""
    done = subprocess.run([str(BIN / "protkit"), *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError("protkit %s failed: %s" % (" ".join(map(str, args)), done.stderr))
    return done.stdout


def atom_lines(path, record="ATOM"):
    """The ATOM lines of a PDB file, as the columns say (an independent reading)."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith(record):
                rows.append(
                    {
                        "serial": int(line[6:11]),
                        "name": line[12:16].strip(),
                        "altloc": line[16],
                        "resname": line[17:20],
                        "chain": line[21],
                        "resnum": int(line[22:26]),
                        "icode": line[26],
                        "xyz": (float(line[30:38]), float(line[38:46]), float(line[46:54])),
                        "occupancy": float(line[54:60]),
                        "b": float(line[60:66]),
                    }
                )
    return rows


@pytest.fixture
def no_c_stderr(capfd):
    """Fails a test when anything reached the C stderr (file descriptor 2)."""
    yield
    assert capfd.readouterr().err == ""
