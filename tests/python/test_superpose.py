"""protkit.superpose, transform and superpose_structures."""

import numpy as np
import pytest

import protkit
from conftest import data, run_cli


def kabsch(x, y, w):
    """numpy's own weighted Kabsch: R, rmsd with y ~ R (x - cx) + cy."""
    w = np.asarray(w, float)
    cx, cy = np.average(x, axis=0, weights=w), np.average(y, axis=0, weights=w)
    a = (x - cx).T @ np.diag(w) @ (y - cy)
    u, s, vt = np.linalg.svd(a)
    d = np.sign(np.linalg.det(a))
    r = vt.T @ np.diag([1, 1, d]) @ u.T
    moved = (r @ (x - cx).T).T + cy
    return r, np.sqrt(np.sum(w * np.sum((moved - y) ** 2, axis=1)) / np.sum(w)), cx, cy


def random_rotation(rng):
    q, _ = np.linalg.qr(rng.normal(size=(3, 3)))
    return q * np.sign(np.linalg.det(q))


@pytest.mark.parametrize("n, weighted, noise", [(4, False, 0.0), (10, True, 0.3), (1000, True, 1.0), (50, False, 0.01)])
def test_equals_numpy_kabsch(n, weighted, noise):
    rng = np.random.default_rng(n)
    x = rng.normal(scale=10, size=(n, 3))
    y = (random_rotation(rng) @ x.T).T + rng.normal(size=3) * 5 + rng.normal(scale=noise, size=(n, 3))
    w = rng.uniform(0.1, 2, size=n) if weighted else None
    keep_x, keep_y = x.copy(), y.copy()
    rmsd, r, cx, cy = protkit.superpose(x, y, w)
    r_np, rmsd_np, cx_np, cy_np = kabsch(x, y, np.ones(n) if w is None else w)
    np.testing.assert_allclose(r, r_np, atol=1e-10)
    np.testing.assert_allclose([cx, cy], [cx_np, cy_np], atol=1e-10)
    assert rmsd == pytest.approx(rmsd_np, abs=1e-9)
    assert np.linalg.det(r) == pytest.approx(1.0)
    np.testing.assert_array_equal(x, keep_x)  # the arguments stay as they were
    np.testing.assert_array_equal(y, keep_y)
    moved = protkit.transform(x, r, cx, cy)
    assert np.sqrt(np.average(np.sum((moved - y) ** 2, axis=1), weights=w)) == pytest.approx(rmsd, abs=1e-9)
    np.testing.assert_allclose(protkit.transform(x[0], r, cx, cy), moved[0])


def test_any_layout_and_number_type_is_taken():
    rng = np.random.default_rng(3)
    x = rng.normal(size=(40, 3))
    y = x @ random_rotation(rng).T + 1.0
    wanted = protkit.superpose(x[::2], y[::2])
    cases = [
        (np.asfortranarray(x[::2]), y[::2]),  # column-major
        (x[::2].astype(np.float32).astype(float), y[::2]),
        (np.ascontiguousarray(x[::2]).tolist(), y[::2]),  # nested lists
    ]
    for a, b in cases:
        got = protkit.superpose(a, b)
        np.testing.assert_allclose(got[1], wanted[1], atol=1e-6)
    ints = np.array([[0, 0, 0], [2, 0, 0], [0, 3, 0], [0, 0, 4]])
    assert protkit.superpose(ints, ints)[0] == pytest.approx(0.0, abs=1e-12)


def test_reflection_gives_a_proper_rotation():
    rng = np.random.default_rng(7)
    x = rng.normal(size=(20, 3))
    y = x * [1, 1, -1]
    rmsd, r, _, _ = protkit.superpose(x, y)
    assert np.linalg.det(r) == pytest.approx(1.0) and rmsd > 0.1


@pytest.mark.usefixtures("no_c_stderr")
def test_errors():
    rng = np.random.default_rng(1)
    three = rng.normal(size=(3, 3))
    with pytest.raises(ValueError, match=r"Rank 2<3"):
        protkit.superpose(three, three + 1)
    plane = np.c_[rng.normal(size=(10, 2)), np.zeros(10)]
    with pytest.raises(ValueError, match=r"Rank 2<3: the 10 point pairs lie in a plane"):
        protkit.superpose(plane, plane)
    line = np.outer(np.arange(5.0), [1, 2, 3])
    with pytest.raises(ValueError, match=r"Rank 1<3"):
        protkit.superpose(line, line)
    x = rng.normal(size=(6, 3))
    cases = [
        ((x, x[:5]), "same number of points"),
        ((x[:, :2], x[:, :2]), r"shape \(n, 3\)"),
        ((x, np.array([["a"] * 3] * 6)), "must hold numbers"),
        ((x, x, [1] * 5), r"shape \(6,\)"),
        ((x, x, [1, 1, 1, 1, 1, -1]), "must not be negative"),
        ((x, x, [0] * 6), "positive sum"),
        ((np.full((6, 3), np.nan), x), "not finite"),
        ((np.zeros((0, 3)), np.zeros((0, 3))), "at least one pair"),
    ]
    for args, message in cases:
        with pytest.raises(ValueError, match=message):
            protkit.superpose(*args)


@pytest.mark.parametrize(
    "a, b, options, args",
    [
        ("4oz7.pdb", "4oz7.pdb", {"chain_a": "B", "chain_b": "A"}, ["--chain-a", "B", "--chain-b", "A"]),
        ("1ubq.pdb", "1ubq.B.pdb", {}, []),
        ("1d3z.pdb", "1ubq.pdb", {}, []),
    ],
)
def test_structures_equal_protkit_superpose(tmp_path, a, b, options, args):
    sa, sb = protkit.read(data(a)), protkit.read(data(b))
    fit = protkit.superpose_structures(sa, sb, **options)
    printed = [
        "C-alpha pairs: %d" % len(fit.pairs),
        "RMSD: %.6f" % fit.rmsd,
        "rotation (x' = R (x - centre A) + centre B):",
        *("  %11.8f %11.8f %11.8f" % tuple(row) for row in fit.rotation),
        "centre A: %.4f %.4f %.4f" % tuple(fit.centre_a),
        "centre B: %.4f %.4f %.4f" % tuple(fit.centre_b),
    ]
    assert printed == run_cli("superpose", data(a), data(b), *args, "--out", tmp_path / "cli.pdb").splitlines()
    assert all(sa.names[fit.pairs[:, 0]] == "CA") and all(sb.names[fit.pairs[:, 1]] == "CA")
    sa.coords = protkit.transform(sa.coords, fit.rotation, fit.centre_a, fit.centre_b)
    sa.write(tmp_path / "py.pdb")
    np.testing.assert_array_equal(protkit.read(tmp_path / "py.pdb").coords, protkit.read(tmp_path / "cli.pdb").coords)


def test_structures_errors():
    s = protkit.read(data("4oz7.pdb"))
    with pytest.raises(ValueError, match="no C-alpha atoms pair up"):
        protkit.superpose_structures(s, s, chain_a="Z")
    with pytest.raises(ValueError, match="one character"):
        protkit.superpose_structures(s, s, chain_a="AB")
