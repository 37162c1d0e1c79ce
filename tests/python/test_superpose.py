"""protkit.superpose, transform, superpose_structures and superpose_models."""

import json
import threading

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
        ("1d3z.pdb", "1d3z.pdb", {}, []),
        ("ter_split.pdb", "ter_split.pdb", {}, []),
        ("ter_split.pdb", "1ubq.pdb", {}, []),
        ("1ubq.pdb", "ter_split.pdb", {"chain_b": "B"}, ["--chain-b", "B"]),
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


def test_structures_pair_the_first_model_and_whole_chains():
    # An NMR ensemble pairs its first model only, as the program does.
    nmr = protkit.read(data("1d3z.pdb"))
    fit = protkit.superpose_structures(nmr, nmr)
    assert len(fit.pairs) == 76 and fit.pairs.max() < nmr.chains[1].start
    assert fit.rmsd == pytest.approx(0, abs=1e-5)
    # Chain A split by TER is one chain: all 76 C-alphas pair with 1ubq's,
    # and chain B, the copy moved away, has no partner.
    split, ubq = protkit.read(data("ter_split.pdb")), protkit.read(data("1ubq.pdb"))
    fit = protkit.superpose_structures(split, ubq)
    assert len(fit.pairs) == 76 and set(split.chain_ids[fit.pairs[:, 0]]) == {"A"}
    np.testing.assert_array_equal(split.resnums[fit.pairs[:, 0]], ubq.resnums[fit.pairs[:, 1]])
    assert len(protkit.superpose_structures(split, split).pairs) == 152


def test_structures_errors():
    s = protkit.read(data("4oz7.pdb"))
    with pytest.raises(ValueError, match="no chain .Z. in the first model of"):
        protkit.superpose_structures(s, s, chain_a="Z")
    # A full name is matched whole: 4oz7's chain A is no chain 'AB'.
    with pytest.raises(ValueError, match="no chain 'AB' in the first model of"):
        protkit.superpose_structures(s, s, chain_a="AB")
    with pytest.raises(ValueError, match="must be a chain name"):
        protkit.superpose_structures(s, s, chain_a="A,B")


# The fit options against protkit superpose with the same options: the
# structures, their keyword arguments and the program's arguments.
FIT_CASES = [
    ("1a0q.pdb", "3nig.pdb", {"chain_a": "L", "chain_b": "L", "align": True},
     ["--chain-a", "L", "--chain-b", "L", "--align"]),
    ("1a0q.pdb", "3nig.pdb", {"align": True, "cycles": 3, "cutoff": 1.5, "tm_norm": "a"},
     ["--align", "--cycles", "3", "--cutoff", "1.5", "--tm-norm", "a"]),
    ("1a0q.pdb", "3nig.pdb", {"chain_a": "H", "chain_b": "H", "align": True, "gap_open": 4, "gap_extend": 2},
     ["--chain-a", "H", "--chain-b", "H", "--align", "--gap-open", "4", "--gap-extend", "2"]),
    ("1ubq.pdb", "1d3z.pdb", {"cycles": 5}, ["--cycles", "5"]),
    ("4oz7.pdb", "4oz7.pdb", {"chain_a": "B", "chain_b": "A", "cycles": 0},
     ["--chain-a", "B", "--chain-b", "A", "--cycles", "0"]),
]


def residue_fields(s, atoms):
    """chain, number, insertion code, residue name of the atoms, as the program's CSV writes them."""
    columns = zip(s.chain_ids[atoms], s.resnums[atoms], s.icodes[atoms], s.resnames[atoms])
    return [(c.strip(), int(n), i.strip(), r) for c, n, i, r in columns]


@pytest.mark.parametrize("a, b, options, args", FIT_CASES)
def test_fit_equals_protkit_superpose(tmp_path, a, b, options, args):
    sa, sb = protkit.read(data(a)), protkit.read(data(b))
    fit = protkit.superpose_structures(sa, sb, **options)
    assert isinstance(fit, protkit.StructureFit)
    cli = json.loads(run_cli("superpose", data(a), data(b), *args, "--format", "json", "--out", tmp_path / "cli.pdb"))

    def digits(values, decimals):  # as the program prints them
        return ["%.*f" % (decimals, v) for v in np.ravel(values)]

    assert cli["pairing"] == fit.pairing and cli["pairs"] == len(fit.pairs)
    assert [cli[k] for k in ("kept", "cycles", "tm_norm", "tm_norm_length")] == [
        fit.nkept, fit.cycles, fit.tm_norm, fit.tm_norm_length]
    for key in ("rmsd_all", "rmsd", "cutoff", "tm_score", "gdt_ts", "gdt_ha"):
        assert digits(cli[key], 6) == digits(getattr(fit, key), 6), key
    assert digits(cli["rotation"], 8) == digits(fit.rotation, 8)
    assert digits(cli["centre_a"] + cli["centre_b"], 4) == digits([fit.centre_a, fit.centre_b], 4)
    assert cli.get("identical") == fit.identical
    fields = ("chain_a", "chain_b", "score", "row_a", "marks", "row_b")
    assert [[al[k] for k in fields] for al in cli.get("alignments", [])] == [list(al) for al in fit.alignments]
    # Every pair: the residues on both sides, the distance, the kept flag.
    rows = run_cli("superpose", data(a), data(b), *args, "--format", "csv").splitlines()[1:]
    sides = zip(residue_fields(sa, fit.pairs[:, 0]), residue_fields(sb, fit.pairs[:, 1]), fit.distances, fit.kept)
    assert rows == [",".join([*map(str, ra), *map(str, rb), "%.4f" % d, "%d" % k]) for ra, rb, d, k in sides]
    assert all(sa.names[fit.pairs[:, 0]] == "CA") and all(sb.names[fit.pairs[:, 1]] == "CA")
    assert fit.kept.sum() == fit.nkept
    assert fit.rmsd == pytest.approx(np.sqrt(np.mean(fit.distances[fit.kept] ** 2)), abs=1e-9)
    # --out holds a moved as transform moves it (to the file's 3 decimals).
    moved = protkit.transform(sa.coords, fit.rotation, fit.centre_a, fit.centre_b)
    np.testing.assert_allclose(protkit.read(tmp_path / "cli.pdb").coords, moved, atol=1.001e-3)


def test_without_fit_options_the_default_pairing_stays():
    a, b = protkit.read(data("1d3z.pdb")), protkit.read(data("1ubq.pdb"))
    plain = protkit.superpose_structures(a, b)
    for got in (protkit.superpose_structures(a, b, align=False), protkit.superpose_structures(a, b, None, None, None)):
        assert type(got) is protkit.Superposition
        assert got.rmsd == plain.rmsd
        np.testing.assert_array_equal(got.pairs, plain.pairs)


def renumbered_copy(tmp_path, name, shift, angle):
    """The structure turned by angle about z, moved, and its residues numbered shift on, as a file."""
    s = protkit.read(data(name))
    c, si = np.cos(angle), np.sin(angle)
    s.coords = s.coords @ np.array([[c, -si, 0], [si, c, 0], [0, 0, 1]]).T + [5, -3, 2]
    s.write(tmp_path / "turned.pdb")
    lines = []
    for line in open(tmp_path / "turned.pdb"):
        if line.startswith("ATOM"):
            line = line[:22] + "%4d" % (int(line[22:26]) + shift) + line[26:]
        lines.append(line)
    (tmp_path / "renumbered.pdb").write_text("".join(lines))
    return protkit.read(tmp_path / "renumbered.pdb")


def test_a_renumbered_turned_copy_pairs_whole_by_alignment(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    copy = renumbered_copy(tmp_path, "1ubq.pdb", 1000, 1.0)
    fit = protkit.superpose_structures(copy, s, align=True)
    assert len(fit.pairs) == fit.nkept == 76 and fit.identical == 76 and fit.cycles == 0
    assert fit.rmsd == pytest.approx(0, abs=1e-3) and fit.rmsd_all == fit.rmsd
    assert (fit.tm_score, fit.gdt_ts, fit.gdt_ha) == (pytest.approx(1), 1, 1)
    np.testing.assert_array_equal(s.resnums[fit.pairs[:, 1]] + 1000, copy.resnums[fit.pairs[:, 0]])
    assert fit.alignments[0].row_a == fit.alignments[0].row_b == s.chains[0].sequence
    with pytest.raises(ValueError, match="no C-alpha atoms pair up"):
        protkit.superpose_structures(copy, s, cycles=5)  # by number nothing pairs


def test_a_loop_moved_away_is_dropped(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    moved = protkit.read(data("1ubq.pdb"))
    loop = (moved.resnums >= 7) & (moved.resnums <= 11)
    moved.coords[loop] += [10, 0, 0]
    fit = protkit.superpose_structures(moved, s, align=True)
    assert fit.rmsd_all > 1 and fit.rmsd == pytest.approx(0, abs=1e-5)
    np.testing.assert_array_equal(moved.resnums[fit.pairs[~fit.kept, 0]], [7, 8, 9, 10, 11])
    once = protkit.superpose_structures(moved, s, align=True, cycles=0)
    assert once.nkept == 76 and once.rmsd == once.rmsd_all == pytest.approx(fit.rmsd_all)


def line_structure(tmp_path):
    """Six C-alphas on a line."""
    text = "".join(
        "ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C\n"
        % (k + 1, k + 1, 1.5 * k, 2.0 * k, 0.5 * k)
        for k in range(6)
    )
    (tmp_path / "line.pdb").write_text(text + "END\n")
    return protkit.read(tmp_path / "line.pdb")


@pytest.mark.usefixtures("no_c_stderr")
def test_fit_errors(tmp_path):
    s = protkit.read(data("4oz7.pdb"))
    cases = [
        ({"align": True, "weights": [1.0] * 5}, "weights are taken only"),
        ({"cycles": -1}, "cycles must be 0 or more"),
        ({"cutoff": 0}, "cutoff must be a distance above 0"),
        ({"cutoff": float("nan")}, "cutoff must be a distance above 0"),
        ({"tm_norm": "c"}, "tm_norm must be 'a' or 'b'"),
        ({"align": True, "gap_open": -1}, "gap_open and gap_extend must be 0 or more"),
        ({"align": True, "chain_a": "A B"}, "must be a chain name"),
        ({"align": True, "chain_a": "Z"}, "no chain .Z. in the first model of"),
        # A full name is matched whole, not by its first letter (4oz7 has A).
        ({"align": True, "chain_a": "AZ"}, "no chain .AZ. in the first model of"),
    ]
    for options, message in cases:
        with pytest.raises(ValueError, match=message):
            protkit.superpose_structures(s, s, **options)
    with pytest.raises(TypeError, match="must be a protkit.Structure .*, not str"):
        protkit.superpose_structures(s, "4oz7.pdb", align=True)
    line = line_structure(tmp_path)
    with pytest.raises(ValueError, match=r"Rank 1<3: the 6 C-alpha pairs lie in a plane or on a line"):
        protkit.superpose_structures(line, line, align=True)
    with pytest.raises(ValueError, match=r"Rank 1<3: the 6 C-alphas of each model"):
        protkit.superpose_models(line)
    good, bad = protkit.read(data("1ubq.pdb")), protkit.read(data("1ubq.pdb"))
    bad.coords[1] = np.nan  # the first C-alpha
    with pytest.raises(ValueError, match=r"atom 2 \(CA of residue 1 in chain .A.\) of .* not a finite number \(nan\)"):
        protkit.superpose_structures(bad, good, align=True)
    with pytest.raises(ValueError, match=r"atom 2 \(CA of residue 1 in chain .A.\) of .* not a finite number \(nan\)"):
        protkit.superpose_models(bad)
    with pytest.raises(ValueError, match="no chain 'Z' in the first model of"):
        protkit.superpose_models(s, chain="Z")
    for call in (lambda: protkit.superpose_structures(s, s, chain_a="Z"),
                 lambda: protkit.superpose_structures(s, s, chain_b="Z", align=True)):
        with pytest.raises(ValueError, match="no chain 'Z' in the first model of"):
            call()
    with pytest.raises(ValueError, match="must be a chain name"):
        protkit.superpose_models(s, chain="")


# The ensembles against protkit superpose --models.
MODEL_CASES = [
    ("1d3z.pdb", {}, []),
    ("1d3z.pdb", {"to_mean": True}, ["--to-mean"]),
    ("2jo4_two_models.pdb", {}, []),
    ("2jo4.pdb", {"chain": "A", "to_mean": True}, ["--chain-a", "A", "--to-mean"]),
    ("4oz7.pdb", {}, []),
]


@pytest.mark.parametrize("name, options, args", MODEL_CASES)
def test_models_equal_protkit_superpose(tmp_path, name, options, args):
    s = protkit.read(data(name))
    before = s.coords.copy()
    fit = protkit.superpose_models(s, **options)
    np.testing.assert_array_equal(s.coords, before)  # the structure is not changed
    files = ["--rmsf", tmp_path / "rmsf.csv", "--out", tmp_path / "cli.pdb"]
    cli = json.loads(run_cli("superpose", data(name), "--models", *args, "--format", "json", *files))
    assert (cli["models"], cli["calphas"], cli["reference"]) == (fit.nmodels, len(fit.rmsf), fit.reference)
    assert (cli.get("iterations", 0), cli.get("converged", True)) == (fit.iterations, fit.converged)
    assert cli["rmsd"] == [float("%.6f" % v) for v in fit.rmsd]
    rows = (tmp_path / "rmsf.csv").read_text().splitlines()
    residues = residue_fields(s, fit.atoms[0])
    assert rows[1:] == [",".join([*map(str, r), "%.4f" % v]) for r, v in zip(residues, fit.rmsf)]
    s.coords = fit.coords
    s.write(tmp_path / "py.pdb")
    np.testing.assert_array_equal(protkit.read(tmp_path / "py.pdb").coords, protkit.read(tmp_path / "cli.pdb").coords)
    # The fitted C-alphas are each model's, moved by its fit; the RMSF is their spread about the mean.
    for m in range(fit.nmodels):
        moved = protkit.transform(before[fit.atoms[m]], fit.rotation[m], fit.centre_model[m], fit.centre_reference[m])
        np.testing.assert_allclose(fit.calphas[m], moved, atol=1e-9)
        np.testing.assert_allclose(fit.calphas[m], fit.coords[fit.atoms[m]], atol=1e-4)
    np.testing.assert_allclose(fit.mean, fit.calphas.mean(axis=0), atol=1e-12)
    np.testing.assert_allclose(fit.rmsf, np.sqrt(((fit.calphas - fit.mean) ** 2).sum(axis=2).mean(axis=0)), atol=1e-12)
    assert fit.left_out == 0 and fit.chains_per_model * fit.nmodels == len(s.chains)


def test_fits_in_threads_equal_those_alone():
    a, b, ens = protkit.read(data("1a0q.pdb")), protkit.read(data("3nig.pdb")), protkit.read(data("1d3z.pdb"))
    pair_alone = protkit.superpose_structures(a, b, align=True).distances
    models_alone = protkit.superpose_models(ens, to_mean=True).rmsf
    results = {}

    def work(k):
        for _ in range(3):
            if k % 2:
                results[k] = protkit.superpose_structures(a, b, align=True).distances
            else:
                results[k] = protkit.superpose_models(ens, to_mean=True).rmsf

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(4):
        np.testing.assert_array_equal(results[k], pair_alone if k % 2 else models_alone)
