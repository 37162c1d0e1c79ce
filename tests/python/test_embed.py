"""protkit.embed against protkit embed."""

import io
import sys

import numpy as np
import pytest

import protkit
from conftest import data, run_cli


def distances_of(points):
    return np.sqrt(((points[:, None, :] - points[None, :, :]) ** 2).sum(axis=2))


@pytest.fixture(scope="module")
def matrix(tmp_path_factory):
    """The C-alpha distances of ubiquitin's first 30 residues, as a file and an array."""
    ca = protkit.read(data("1ubq.pdb"), atoms="ca").coords[:30].astype(float)
    d = distances_of(ca)
    path = tmp_path_factory.mktemp("embed") / "ca.dist"
    np.savetxt(path, d, fmt="%.17g")
    return path, np.loadtxt(path)


@pytest.mark.parametrize("driver, method, mode", [("step", "grad", 3), ("pull", "drag", 3), ("step", "grad", 0)])
def test_coordinates_equal_protkit_embed(matrix, driver, method, mode):
    path, d = matrix
    keep = d.copy()
    x = protkit.embed(d, driver=driver, mode=mode)
    assert x.shape == (30, 3)
    printed = run_cli("embed", path, "--quiet", "--method", method, "--mode", mode).splitlines()
    assert ["%.6f %.6f %.6f" % tuple(p) for p in x] == printed
    np.testing.assert_array_equal(d, keep)
    if mode == 3:
        assert np.abs(distances_of(x) - d).max() < 1.0


def test_plane_and_weights(matrix):
    _, d = matrix
    w = np.ones_like(d)
    w[0, 29] = w[29, 0] = 0.0
    flat = protkit.embed(d, w, dims=2, mode=2)
    assert flat.shape == (30, 2)
    np.testing.assert_array_equal(protkit.embed(d, np.ones_like(d)), protkit.embed(d))
    assert protkit.embed(d, w).shape == (30, 3)


def test_listing_goes_to_sys_stdout(matrix, capfd, monkeypatch):
    path, d = matrix
    out = io.StringIO()
    monkeypatch.setattr(sys, "stdout", out)
    protkit.embed(d, quiet=False)
    listing = out.getvalue()
    assert listing.startswith("Dij ")
    assert listing.splitlines() == run_cli("embed", path).splitlines()[:-30]
    protkit.embed(d)
    assert out.getvalue() == listing  # quiet: nothing more
    assert capfd.readouterr().out == ""  # nothing went to the C stdout


@pytest.mark.usefixtures("no_c_stderr")
def test_errors(matrix):
    _, d = matrix
    asymmetric = d.copy()
    asymmetric[3, 1] += 1
    cases = [
        ((d[:, :29],), {}, r"shape \(30, 30\)"),
        ((asymmetric,), {}, "must be symmetric"),
        ((-d,), {}, "lies outside"),
        ((d[:3, :3],), {}, "embedding needs at least 4"),
        ((d, d), {}, "weights"),
        ((d,), {"driver": "walk"}, "driver must be"),
        ((d,), {"mode": 1}, "mode must be"),
        ((d,), {"dims": 2}, "dims=2 needs mode=2"),
    ]
    for args, options, message in cases:
        with pytest.raises(ValueError, match=message):
            protkit.embed(*args, **options)
