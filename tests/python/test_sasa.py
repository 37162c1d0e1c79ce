"""protkit.sasa against protkit sasa, and two threads at once."""

import csv
import io
import threading
import warnings

import numpy as np
import pytest

import protkit
from conftest import data, run_cli

CASES = [
    ("1ubq.pdb", {}, []),
    ("1ubq.pdb", {"depth": 1, "radii": "protor", "relative": "Wilke"}, ["--depth", "1", "--radii", "protor", "--relative=Wilke"]),
    ("1ubq.pdb", {"depth": 2, "radii": "naccess", "relative": "miller"}, ["--depth", "2", "--radii", "naccess", "--relative=Miller"]),
    ("4oz7.pdb", {"radii": "oons", "separate_chains": True}, ["--radii", "oons", "--separate-chains"]),
    ("4oz7.pdb", {"chains": "B", "threads": 3}, ["--chain", "B", "--threads", "3"]),
    ("icode.pdb", {"radii": "bfactor"}, ["--radii", "bfactor"]),
    ("1A8O.pdb", {"depth": 0, "radii": "occupancy"}, ["--depth", "0", "--radii", "occupancy"]),
    # An NMR model with its hydrogens: left out by default, as the program does.
    ("1d3z.pdb", {"depth": 1}, ["--depth", "1"]),
    ("1d3z.pdb", {"depth": 1, "hydrogens": True}, ["--depth", "1", "--hydrogens"]),
    ("3bzd_trimmed.pdb", {"depth": 1, "radii_file": data("protor.config")}, ["--depth", "1", "--radii-file", data("protor.config")]),
    ("1ubq.pdb", {"algorithm": "lee-richards", "radii": "protor"}, ["--algorithm", "lee-richards", "--radii", "protor"]),
    ("3bzd_trimmed.pdb", {"algorithm": "lee-richards", "slices": 7, "separate_chains": True}, ["--algorithm", "lee-richards", "--slices", "7", "--separate-chains"]),
    # Other probes: the van der Waals surface, and a larger probe.
    ("1ubq.pdb", {"probe": 0, "algorithm": "lee-richards", "radii": "protor"}, ["--probe", "0", "--algorithm", "lee-richards", "--radii", "protor"]),
    ("3bzd_trimmed.pdb", {"probe": 0}, ["--probe", "0"]),
    ("4oz7.pdb", {"probe": 2.5, "depth": 1}, ["--probe", "2.5", "--depth", "1"]),
]


def test_selections_equal_protkit_sasa():
    selections = ["bb, name N+CA+C+O", "ox, symbol o and not resi 1-10"]
    result = protkit.sasa(protkit.read(data("1ubq.pdb")), algorithm="lee-richards", select=selections)
    assert list(result.selections) == ["bb", "ox"]
    args = [a for s in selections for a in ("--select", s)]
    text = run_cli("sasa", data("1ubq.pdb"), "--algorithm", "lee-richards", *args).splitlines()
    assert text[-2:] == ["%s : %.2f" % (n, a) for n, a in result.selections.items()]
    one = protkit.sasa(protkit.read(data("1ubq.pdb")), select="bb, name N+CA+C+O")
    assert list(one.selections) == ["bb"]


def test_unknown_atoms_as_protkit_sasa():
    structure = protkit.read(data("1a0q.pdb"), hetatm=True)
    skipped = protkit.sasa(structure, radii="protor", depth=1, unknown="skip")
    text = run_cli("sasa", data("1a0q.pdb"), "--hetatm", "--radii", "protor", "--depth", "1", "--unknown", "skip")
    assert text.splitlines()[-1] == "total %.2f" % skipped.total
    with pytest.raises(ValueError, match="atom ZN ZN .residue 214. of .* is not in the radius set protor"):
        protkit.sasa(structure, radii="protor", unknown="halt")


@pytest.mark.parametrize(
    "options, message",
    [
        ({"select": "bb, name and"}, "column 10, 'and': 'name' needs a value"),
        ({"select": [3]}, "select must be a text"),
        ({"algorithm": "shrake"}, "algorithm must be 'sphere' or 'lee-richards'"),
        ({"algorithm": "lee-richards", "slices": 0}, "slices must be at least 1"),
        ({"unknown": "ask"}, "unknown must be 'guess', 'skip' or 'halt'"),
    ],
)
def test_bad_surface_options(options, message):
    with pytest.raises(ValueError, match=message):
        protkit.sasa(protkit.read(data("1ubq.pdb")), **options)


def cli_rows(name, args):
    return list(csv.DictReader(io.StringIO(run_cli("sasa", data(name), "--format", "csv", *args))))


def blank(code):
    return "" if code == " " else code


@pytest.mark.parametrize("name, options, args", CASES)
def test_residue_areas_equal_protkit_sasa(name, options, args):
    result = protkit.sasa(protkit.read(data(name)), **options)
    rows = cli_rows(name, args)
    assert len(result) == len(rows)
    for k, row in enumerate(rows):
        assert blank(result.chain[k]) == row["chain"]
        assert str(result.resnum[k]) == row["resnum"]
        assert blank(result.icode[k]) == row["icode"]
        assert result.resname[k] == row["resname"]
        assert "%.2f" % result.area[k] == row["area"]
        if "relative" in row:
            assert ("" if np.isnan(result.relative[k]) else "%.3f" % result.relative[k]) == row["relative"]
    text = run_cli("sasa", data(name), *args).splitlines()
    totals = [line for line in text if line.startswith("chain ") and " total " in line]
    assert ["chain %s total %.2f" % (c, t) for c, t in result.chain_totals.items()] == totals
    assert text[-1] == "total %.2f" % result.total


def test_atom_areas_equal_protkit_sasa_per_atom():
    result = protkit.sasa(protkit.read(data("4oz7.pdb")), per_atom=True, depth=2)
    rows = cli_rows("4oz7.pdb", ["--per-atom", "--depth", "2"])
    assert len(result.atom_area) == len(rows)
    for k, row in enumerate(rows):
        r = result.atom_residue[k]
        assert (blank(result.chain[r]), str(result.resnum[r]), result.resname[r]) == (row["chain"], row["resnum"], row["resname"])
        assert (result.atom_name[k], str(result.atom_serial[k])) == (row["atom"], row["serial"])
        assert "%.2f" % result.atom_area[k] == row["area"]
    # The atoms of a residue add up to the residue.
    sums = np.bincount(result.atom_residue, weights=result.atom_area, minlength=len(result))
    np.testing.assert_allclose(sums, result.area, rtol=1e-12)


def test_changed_coords_change_the_surface(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    before = protkit.sasa(s).total
    s.coords *= 1.5  # atoms drawn apart: more of them is exposed
    after = protkit.sasa(s).total
    assert after > before
    # The file keeps 3 decimals: its surface is that of the coordinates written.
    s.write(tmp_path / "stretched.pdb")
    assert protkit.sasa(protkit.read(tmp_path / "stretched.pdb")).total == pytest.approx(after, rel=1e-3)


def test_two_threads_compute_two_structures_at_once():
    names = ["2btv.pdb", "1ubq.pdb", "4oz7.pdb", "1a0q.pdb"]
    structures = [protkit.read(data(n)) for n in names]
    alone = [protkit.sasa(s, depth=1).area for s in structures]
    results = {}

    def work(k):
        for _ in range(2):
            results[k] = protkit.sasa(structures[k], depth=1).area

    for pair in [(0, 1), (2, 3)]:
        threads = [threading.Thread(target=work, args=(k,)) for k in pair]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    for k in range(len(names)):
        np.testing.assert_array_equal(results[k], alone[k])


def test_to_pandas():
    pandas = pytest.importorskip("pandas")
    result = protkit.sasa(protkit.read(data("1ubq.pdb")), relative="Wilke", per_atom=True)
    frame = result.to_pandas()
    assert list(frame.columns) == ["chain", "resnum", "icode", "resname", "area", "relative"]
    assert frame["area"].sum() == pytest.approx(result.total)
    atoms = result.to_pandas(per_atom=True)
    assert len(atoms) == 602 and isinstance(atoms, pandas.DataFrame)


@pytest.mark.usefixtures("no_c_stderr")
def test_bad_options_raise_value_error():
    s = protkit.read(data("4oz7.pdb"))
    cases = [
        ({"chains": "C"}, "no chain 'C' in the first model"),
        ({"radii": "vdw"}, "radii must be"),
        ({"relative": "Nobody"}, "relative must name"),
        ({"relative": 3}, "relative must be None, True or a table name"),
        ({"depth": 11}, "depth must lie between 0 and 10"),
        ({"threads": 0}, "threads must be at least 1"),
        ({"chains": ["A B"]}, "a chain name is a word without blanks"),
        ({"chains": ["AB"]}, "no chain 'AB' in the first model"),
        ({"chains": ""}, "chains is empty: give None for all chains"),
        ({"chains": []}, "chains is empty: give None for all chains"),
        ({"chains": "\u00e9"}, "no chain '\u00e9' in the structure"),
        ({"chains": ["\u00e9"]}, "a chain name is a word without blanks"),
        ({"probe": -1}, "the probe radius must be a number of at least 0"),
        ({"probe": float("nan")}, "the probe radius must be a number of at least 0"),
    ]
    for options, message in cases:
        with pytest.raises(ValueError, match=message):
            protkit.sasa(s, **options)
    with pytest.raises(TypeError, match="protkit.Structure"):
        protkit.sasa(data("4oz7.pdb"))


def test_radius_files_that_cannot_serve_raise(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    with pytest.raises(FileNotFoundError):
        protkit.sasa(s, radii_file=tmp_path / "missing.config")
    bad = tmp_path / "bad.config"
    bad.write_text("types:\nC 1.7 apolar\natoms:\nANY CA Q\n")
    with pytest.raises(ValueError, match="bad.config: line 4: no type Q under types:"):
        protkit.sasa(s, radii_file=bad)
    with pytest.raises(ValueError, match="and a radius file do not go together"):
        protkit.sasa(s, radii="oons", radii_file=data("protor.config"))


def test_relative_areas_with_another_probe_warn():
    s = protkit.read(data("1ubq.pdb"))
    with pytest.warns(UserWarning, match="^protkit: relative areas are relative to tables made with a 1.4 A probe$"):
        other = protkit.sasa(s, probe=1.0, relative=True, depth=1)
    assert other.relative is not None
    # The default probe, or no relative areas: no word.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        protkit.sasa(s, probe=1.4, relative=True, depth=1)
        protkit.sasa(s, probe=1.0, depth=1)


def _csv_models(*args):
    """protkit sasa --format csv with --models: {model: (resnums, areas)}."""
    rows = list(csv.DictReader(io.StringIO(run_cli("sasa", *args, "--format", "csv"))))
    out = {}
    for row in rows:
        resnums, areas = out.setdefault(int(row["model"]), ([], []))
        resnums.append(int(row["resnum"]))
        areas.append(float(row["area"]))
    return out


@pytest.mark.parametrize(
    "models, numbers, cli",
    [
        ("all", list(range(1, 11)), "all"),
        (3, [3], "3"),
        ([4, 1, 2], [4, 1, 2], "4,1-2"),
        ((10,), [10], "10"),
    ],
)
def test_models_as_protkit_sasa(models, numbers, cli):
    structure = protkit.read(data("2jo4.pdb"))
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # chosen models say nothing of the others
        results = protkit.sasa(structure, models=models, depth=1)
    assert [r.model for r in results] == numbers
    expected = _csv_models(data("2jo4.pdb"), "--models", cli, "--depth", "1")
    assert list(expected) == numbers
    for r in results:
        resnums, areas = expected[r.model]
        assert list(r.resnum) == resnums
        np.testing.assert_allclose(r.area, areas, atol=0.005)
        # The same as the one model asked for by model=.
        alone = protkit.sasa(structure, model=r.model, depth=1)
        assert np.array_equal(alone.area, r.area) and alone.total == r.total


def test_joined_models_as_protkit_sasa():
    structure = protkit.read(data("2jo4.pdb"))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        joined = protkit.sasa(structure, join_models=True, algorithm="lee-richards", radii="protor")
    text = run_cli("sasa", data("2jo4.pdb"), "--join-models", "--algorithm", "lee-richards", "--radii", "protor")
    assert text.splitlines()[-1] == "total %.2f" % joined.total
    assert joined.model is None
    assert len(joined) == 10 * len(protkit.sasa(structure, model=1))
    assert protkit.sasa(structure).model == 1


@pytest.mark.parametrize(
    "options, error, message",
    [
        ({"models": "first"}, ValueError, "models must be 'all', a model number or a list"),
        ({"models": []}, ValueError, "models is empty"),
        ({"models": [1, 1]}, ValueError, "listed twice"),
        ({"models": [True]}, TypeError, "a model number is an int"),
        ({"models": 2.5}, TypeError, "models must be 'all'"),
        ({"models": [11]}, ValueError, "no model 11 in"),
        ({"models": 2, "model": 1}, ValueError, "not both"),
        ({"models": "all", "join_models": True}, ValueError, "join_models=True all together"),
        ({"model": 2, "join_models": True}, ValueError, "join_models computes every model together"),
        ({"join_models": 1}, TypeError, "join_models must be True or False"),
    ],
)
def test_bad_models(options, error, message):
    with pytest.raises(error, match=message):
        protkit.sasa(protkit.read(data("2jo4.pdb")), depth=0, **options)
