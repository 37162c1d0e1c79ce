"""Structures from memory: read of text, bytes and file objects,
Structure.from_arrays and its checks, from_gemmi and from_mdanalysis against
read of the same file, pickling and copying."""

import copy
import gzip
import io
import pickle
import warnings

import numpy as np
import pytest

import protkit
from conftest import data


def same_atoms(a, b):
    for field in ("names", "resnames", "resnums", "chain_ids", "icodes", "altlocs"):
        np.testing.assert_array_equal(getattr(a, field), getattr(b, field), err_msg=field)
    np.testing.assert_array_equal(a.coords, b.coords)


def area_equal(a, b, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ra, rb = protkit.sasa(a, **options), protkit.sasa(b, **options)
    assert ra.total == rb.total
    np.testing.assert_array_equal(ra.area, rb.area)


@pytest.mark.parametrize("name", ["1ubq.pdb", "1ubq.cif", "4oz7.pdb"])
def test_read_text_bytes_gzip_and_file_objects(name):
    want = protkit.read(data(name))
    raw = open(data(name), "rb").read()
    for source, label in [
        (raw.decode(), "<text>"),
        (raw, "<bytes>"),
        (gzip.compress(raw), "<bytes>"),
        (io.BytesIO(gzip.compress(raw)), "<BytesIO>"),
        (open(data(name), "rb"), data(name)),
        (open(data(name)), data(name)),
    ]:
        s = protkit.read(source, hetatm=True)
        assert s.path == label
        same_atoms(s, protkit.read(data(name), hetatm=True))
    area_equal(protkit.read(raw), want)


def test_read_errors_name_the_source():
    with pytest.raises(ValueError, match=r"^<text>: no atom records$"):
        protkit.read("HEADER    NOTHING\nEND\n")
    with pytest.raises(ValueError, match=r"^<bytes>: no atom records$"):
        protkit.read(b"\n")
    with pytest.raises(ValueError, match=r"^<bytes>: line 1: "):
        protkit.read(b"ATOM      1  N   MET A   1      xx.xxx  27.100  24.200  1.00  0.00\n")
    with pytest.raises(TypeError, match="read takes a path, text, bytes or a binary file object, not int"):
        protkit.read(12)
    with pytest.raises(FileNotFoundError):
        protkit.read("no such file.pdb")


def arrays_of(s):
    return dict(names=s.names, resnames=s.resnames, resnums=s.resnums, chains=s.chain_ids, coords=s.coords,
                elements=s.elements, icodes=s.icodes, altlocs=s.altlocs, occupancy=s.occupancy,
                b_factor=s.b_factor)


@pytest.mark.parametrize("name", ["1ubq.pdb", "icode.pdb", "4oz7.pdb", "1A8O.pdb"])
def test_from_arrays_gives_what_read_gives(name):
    s = protkit.read(data(name), altlocs="all")
    a = protkit.Structure.from_arrays(**arrays_of(s))
    same_atoms(a, s)
    np.testing.assert_array_equal(a.b_factor, s.b_factor)
    np.testing.assert_array_equal(a.occupancy, s.occupancy)
    area_equal(a, s)
    area_equal(a, s, radii="bfactor")


def test_from_arrays_copies_and_keeps_models():
    s = protkit.read(data("2jo4.pdb"))
    models = np.repeat([c.model for c in s.chains], [c.natoms for c in s.chains])
    args = arrays_of(s)
    coords = s.coords.astype(np.float64)
    args["coords"] = coords
    a = protkit.Structure.from_arrays(models=models, **args)
    coords[:] = 0  # a copy was taken
    assert [c.model for c in a.chains] == [c.model for c in s.chains]
    area_equal(a, s, model=4)


GOOD = dict(names=["N", "CA"], resnames=["GLY", "GLY"], resnums=[1, 1], chains=["A", "A"],
            coords=np.zeros((2, 3)))


@pytest.mark.parametrize(
    "change, error, message",
    [
        ({"coords": np.zeros((2, 2))}, ValueError, r"coords must have the shape \(n, 3\)"),
        ({"coords": np.zeros((0, 3))}, ValueError, "no atom records"),
        ({"coords": [[0, 0, 0], [np.nan, 0, 0]]}, ValueError, "atom 2 of the arrays has a coordinate that is not a finite"),
        ({"coords": [[0, 0, 0], [np.inf, 0, 0]]}, ValueError, "not a finite"),
        ({"coords": [["a", "b", "c"]] * 2}, TypeError, "coords must hold numbers"),
        ({"names": ["N"]}, ValueError, "names must have 2 entries"),
        ({"names": ["N", "CAXYZ"]}, ValueError, "at most 4 characters"),
        ({"names": ["N", ""]}, ValueError, "names: atom 2 has none"),
        ({"names": ["N", "C\nA"]}, ValueError, "printable ASCII"),
        ({"resnums": [1.5, 2]}, TypeError, "resnums must hold whole numbers"),
        ({"resnums": [1]}, ValueError, r"resnums must have the shape \(2,\)"),
        ({"chains": ["A", "LONGER"]}, ValueError, "chains holds at most 4"),
        ({"occupancy": [1, np.nan]}, ValueError, "occupancy holds values that are not finite"),
        ({"models": [2, 0]}, ValueError, "at least 1"),
        ({"icodes": ["A", "BB"]}, ValueError, "icodes holds at most 1"),
        ({"unknown": 1}, TypeError, "unknown"),
    ],
)
def test_from_arrays_refuses(change, error, message):
    with pytest.raises(error, match=message):
        protkit.Structure.from_arrays(**{**GOOD, **change})


def test_from_arrays_models_stand_together():
    args = dict(names=["CA"] * 3, resnames=["GLY"] * 3, resnums=[1, 1, 1], chains=["A"] * 3,
                coords=np.arange(9.0).reshape(3, 3), models=[1, 2, 1])
    with pytest.raises(ValueError, match="each model's atoms must stand together"):
        protkit.Structure.from_arrays(**args)


@pytest.mark.parametrize("name", ["1ubq.pdb", "4oz7.pdb", "1a0q.pdb", "2jo4.pdb"])
def test_from_gemmi_against_read(name):
    gemmi = pytest.importorskip("gemmi")
    ours = protkit.read(data(name), hetatm=True, water=True, altlocs="all")
    g = gemmi.read_structure(data(name))
    theirs = protkit.from_gemmi(g)
    # gemmi may put a chain's waters elsewhere in its order: the same atoms
    # at the same places, and the same areas residue by residue.
    def atoms(s):
        return sorted(zip(s.chain_ids, s.resnums, s.icodes, s.names, s.altlocs, map(tuple, s.coords.tolist())))
    assert atoms(theirs) == atoms(ours)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ra, rb = protkit.sasa(theirs), protkit.sasa(ours)
    area = lambda r: dict(zip(zip(r.chain, r.resnum, r.icode), r.area))
    assert area(ra) == area(rb)
    assert ra.total == pytest.approx(rb.total, rel=1e-12)
    one = protkit.from_gemmi(g[0])
    assert {c.model for c in one.chains} == {1}
    with pytest.raises(TypeError, match="from_gemmi takes a gemmi.Structure or gemmi.Model, not str"):
        protkit.from_gemmi("1ubq.pdb")


@pytest.mark.parametrize("name", ["1ubq.pdb", "4oz7.pdb", "1a0q.pdb"])
def test_from_mdanalysis_against_read(name):
    mda = pytest.importorskip("MDAnalysis")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        u = mda.Universe(data(name))
    same = protkit.from_mdanalysis(u.select_atoms("record_type ATOM"))
    ours = protkit.read(data(name))
    same_atoms(same, ours)
    area_equal(same, ours)
    # Every atom, the waters too, as read(hetatm=True, water=True) has them.
    every = protkit.from_mdanalysis(u)
    assert len(every) == len(u.atoms) == len(protkit.read(data(name), hetatm=True, water=True))
    with pytest.raises(TypeError, match="from_mdanalysis takes an MDAnalysis AtomGroup or Universe"):
        protkit.from_mdanalysis(ours)


def test_pickling_and_copying_round_trips():
    s = protkit.read(data("2jo4.pdb"))
    s.coords[0] += np.float32(0.0001234)  # beyond the file's three decimals
    for t in (pickle.loads(pickle.dumps(s)), copy.copy(s), copy.deepcopy(s)):
        assert t is not s
        same_atoms(t, s)
        assert [c.model for c in t.chains] == [c.model for c in s.chains]
        assert t.path == s.path and t.id_code == s.id_code
        area_equal(t, s, model=2)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        results = [protkit.sasa(s, per_atom=True),
                   protkit.sasa_frames(s, s.coords[None].repeat(2, axis=0), per_atom=True)]
    for r in results:
        back = pickle.loads(pickle.dumps(r))
        np.testing.assert_array_equal(back.area, r.area)
        np.testing.assert_array_equal(back.atom_area, r.atom_area)
        np.testing.assert_array_equal(copy.deepcopy(r).total, r.total)
    fit = protkit.superpose_structures(s, s)
    assert pickle.loads(pickle.dumps(fit)).rmsd == fit.rmsd
