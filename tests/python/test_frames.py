"""Models and frames: read(models=), Chain.model, sasa(model=), sasa_frames
against sasa frame by frame, from many threads at once; and the inputs that
must be refused rather than give a number."""

import threading
import warnings

import numpy as np
import pytest

import protkit
from conftest import data


def jittered(s, nframes, seed=1, scale=0.4):
    rng = np.random.default_rng(seed)
    return s.coords[None] + rng.normal(0.0, scale, (nframes,) + s.coords.shape).astype(np.float32)


def per_frame(s, frames, **options):
    """protkit.sasa on the structure holding each frame in turn."""
    kept = s.coords.copy()
    out = []
    for f in frames:
        s.coords = f
        out.append(protkit.sasa(s, **options))
    s.coords = kept
    return out


@pytest.mark.parametrize(
    "name, options",
    [
        ("1ubq.pdb", {}),
        ("1ubq.pdb", {"depth": 2, "radii": "protor", "per_atom": True, "threads": 3}),
        ("4oz7.pdb", {"chains": "B", "per_atom": True, "threads": 2}),
        ("1d3z.pdb", {"depth": 1, "hydrogens": True}),
    ],
)
def test_frames_equal_sasa_bit_for_bit(name, options):
    s = protkit.read(data(name))
    frames = jittered(s, 6)
    frames[2] = s.coords  # the structure as read among them
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        got = protkit.sasa_frames(s, frames, **options)
        sasa_options = {k: v for k, v in options.items() if k != "threads"}
        want = per_frame(s, frames, **sasa_options)
    assert got.total.shape == (6,) and got.area.shape == (6, len(want[0]))
    for k, w in enumerate(want):
        assert got.total[k] == w.total
        np.testing.assert_array_equal(got.area[k], w.area)
        if options.get("per_atom"):
            np.testing.assert_array_equal(got.atom_area[k], w.atom_area)
    w = want[0]
    for field in ("chain", "resnum", "icode", "resname"):
        np.testing.assert_array_equal(getattr(got, field), getattr(w, field))
    if options.get("per_atom"):
        for field in ("atom_residue", "atom_name", "atom_serial"):
            np.testing.assert_array_equal(getattr(got, field), getattr(w, field))
    else:
        assert got.atom_area is None


def test_float64_frames_are_rounded_as_coords_assignment_rounds_them():
    s = protkit.read(data("1ubq.pdb"))
    frames = jittered(s, 3).astype(np.float64) + 1e-9
    got = protkit.sasa_frames(s, frames, threads=2)
    assert list(got.total) == [r.total for r in per_frame(s, frames)]


def test_frames_from_many_threads_at_once():
    s = protkit.read(data("1ubq.pdb"))
    frames = jittered(s, 12)
    want = protkit.sasa_frames(s, frames, threads=1, depth=2).area
    results = [None] * 6

    def work(k):
        results[k] = protkit.sasa_frames(s, frames, threads=1 + k % 3, depth=2).area

    threads = [threading.Thread(target=work, args=(k,)) for k in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in results:
        np.testing.assert_array_equal(r, want)


def test_models_all_and_first_and_one_model():
    s = protkit.read(data("2jo4.pdb"))
    assert [c.model for c in s.chains] == sorted(c.model for c in s.chains)
    assert len({c.model for c in s.chains}) == 10
    first = protkit.read(data("2jo4.pdb"), models="first")
    assert {c.model for c in first.chains} == {1}
    assert len(first) == sum(c.natoms for c in s.chains if c.model == 1)
    assert protkit.read(data("2jo4.pdb"), models="all").chains[-1].model == 10
    # As protkit sasa, a left-out model is said, here as a warning.
    with pytest.warns(UserWarning, match=r"using model 1 of 10 \(.*2jo4.pdb\)"):
        whole = protkit.sasa(s)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert protkit.sasa(first).total == whole.total
        three = protkit.sasa(s, model=3)
    frames = s.coords[None].copy()
    assert protkit.sasa_frames(s, frames, model=3).total[0] == three.total
    assert three.total != whole.total
    with pytest.raises(ValueError, match="no model 11 in"):
        protkit.sasa(s, model=11)
    with pytest.raises(ValueError, match="models must be 'all' or 'first'"):
        protkit.read(data("2jo4.pdb"), models="some")


def _bad_coords(value):
    def make():
        s = protkit.read(data("1ubq.pdb"))
        s.coords[5, 1] = value
        return s

    return make


NOT_FINITE = r"atom 6 \(CG of residue 1 in chain 'A'\) of .*1ubq.pdb has a coordinate that is not a finite number"


@pytest.mark.parametrize(
    "value, shown",
    [(np.nan, "nan"), (np.inf, "inf"), (-np.inf, "-inf"), (1e39, "inf")],
)
def test_non_finite_coordinates_are_refused(value, shown):
    s = _bad_coords(value)()
    good = protkit.read(data("1ubq.pdb"))
    for use in [
        lambda: protkit.sasa(s),
        lambda: protkit.superpose_structures(s, good),
        lambda: protkit.superpose_structures(s, good, align=True),
        lambda: protkit.superpose_models(s),
    ]:
        with pytest.raises(ValueError, match=NOT_FINITE + r" \(%s\)" % shown):
            use()
    frames = np.repeat(good.coords[None], 3, axis=0)
    frames[2, 5, 1] = value
    with pytest.raises(ValueError, match=r"frame 2: atom 6 \(CG of residue 1 in chain 'A'\) has a coordinate that is not a finite number"):
        protkit.sasa_frames(good, frames)


def test_write_refuses_non_finite(tmp_path):
    s = _bad_coords(np.inf)()
    with pytest.raises(ValueError, match=r"atom 6 \(CG of residue 1 in chain 'A'\) has a coordinate that is no finite number"):
        s.write(tmp_path / "out.pdb")
    assert not (tmp_path / "out.pdb").exists()


@pytest.mark.parametrize("text", ["", "root:x:0:0:root:/root:/bin/bash\n", "HEADER    NOTHING\nEND\n"])
def test_no_atom_records(tmp_path, text):
    path = tmp_path / "nothing.pdb"
    path.write_text(text)
    with pytest.raises(ValueError, match=r"^%s: no atom records$" % str(path).replace(".", r"\.")):
        protkit.read(path)


def test_passwd_has_no_atom_records():
    with pytest.raises(ValueError, match=r"^/etc/passwd: no atom records$"):
        protkit.read("/etc/passwd")


@pytest.mark.parametrize(
    "coords, error, message",
    [
        (np.zeros((2, 602, 3), np.int32), TypeError, "float32 or float64"),
        (np.zeros((2, 602, 3), np.complex64), TypeError, "float32 or float64"),
        (np.zeros((602, 3), np.float32), ValueError, r"shape \(frames, 602, 3\)"),
        (np.zeros((2, 601, 3), np.float32), ValueError, r"shape \(frames, 602, 3\)"),
        (np.zeros((2, 602, 2), np.float64), ValueError, r"shape \(frames, 602, 3\)"),
        (np.zeros((0, 602, 3), np.float32), ValueError, "no frames"),
        ([["x"]], TypeError, "float32 or float64"),
    ],
)
def test_frames_bad_arrays(coords, error, message):
    s = protkit.read(data("1ubq.pdb"))
    assert len(s) == 602
    with pytest.raises(error, match=message):
        protkit.sasa_frames(s, coords)


@pytest.mark.parametrize(
    "options, error, message",
    [
        ({"depth": 11}, ValueError, "depth must lie between 0 and"),
        ({"probe": -1.0}, ValueError, "probe radius"),
        ({"probe": float("nan")}, ValueError, "probe radius"),
        ({"threads": -1}, ValueError, "threads must be 0"),
        ({"radii": "none"}, ValueError, "radii must be"),
        ({"chains": "Z"}, ValueError, "no chain 'Z'"),
        ({"model": 2}, ValueError, "no model 2"),
        ({"model": "1"}, TypeError, "model must be a model number"),
        ({"model": 0}, ValueError, "at least 1"),
    ],
)
def test_frames_bad_options(options, error, message):
    s = protkit.read(data("1ubq.pdb"))
    with pytest.raises(error, match=message):
        protkit.sasa_frames(s, s.coords[None], **options)
