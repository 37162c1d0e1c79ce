"""Every structure file the front end writes, read by gemmi and by Biopython.

Each written file must give both readers the same atoms, and, for
``protkit convert`` of a real file, the atoms those readers find in the
input.  Uses Debian's python3-gemmi and python3-biopython; the tests are
skipped where a reader is missing.  PROTKIT_EXE and PROTKIT_TEST_DATA come
from ctest.
"""
import math
import os
import subprocess
import warnings

import pytest

gemmi = pytest.importorskip("gemmi")
bio_pdb = pytest.importorskip("Bio.PDB")

PROTKIT = os.environ.get("PROTKIT_EXE", "protkit")
DATA = os.environ.get("PROTKIT_TEST_DATA", os.path.join(os.path.dirname(__file__), "..", "data"))


def protkit(*args):
    done = subprocess.run([PROTKIT, *args], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def is_cif(path):
    return path.endswith(".cif") or path.endswith(".cif.gz")


def gemmi_atoms(path):
    """(model index, chain, number, insertion, residue, atom, altloc, element) and the numbers."""
    st = gemmi.read_structure(path)
    out = []
    for m_index, model in enumerate(st):
        for chain in model:
            for res in chain:
                for a in res:
                    altloc = a.altloc if a.altloc != "\0" else " "
                    out.append(((m_index, chain.name.strip(), res.seqid.num, res.seqid.icode.strip(), res.name, a.name,
                                 altloc, a.element.name.upper()),
                                (a.pos.x, a.pos.y, a.pos.z, a.occ, a.b_iso)))
    return out


def biopython_atoms(path):
    if path.endswith(".gz"):
        pytest.skip("Biopython reads plain files")
    parser = bio_pdb.MMCIFParser(QUIET=True) if is_cif(path) else bio_pdb.PDBParser(QUIET=True)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        st = parser.get_structure("s", path)
    out = []
    for m_index, model in enumerate(st):
        for chain in model:
            for res in chain:
                for a in res.get_unpacked_list():
                    x, y, z = (float(v) for v in a.coord)
                    # Biopython keeps CIF's "." (no value) as the text ".".
                    chain_id = "" if chain.id == "." and is_cif(path) else chain.id.strip()
                    out.append(((m_index, chain_id, res.id[1], res.id[2].strip(), res.resname, a.get_name(),
                                 a.altloc if a.altloc else " ", a.element.upper()),
                                (x, y, z, float(a.occupancy), float(a.bfactor))))
    return out


def same_atoms(got, want, tolerance=1e-6, what=""):
    """The two readings hold the same atoms, whatever their order."""
    assert len(got) == len(want), what
    got, want = sorted(got), sorted(want)
    for g, w in zip(got, want):
        assert g[0] == w[0], what
        for a, b in zip(g[1], w[1]):
            assert math.isclose(a, b, abs_tol=tolerance), (what, g, w)


def readers_agree(path):
    """gemmi and Biopython read the same atoms from `path`; gemmi's reading."""
    mine = gemmi_atoms(path)
    assert mine, path
    if not path.endswith(".gz"):
        same_atoms(biopython_atoms(path), mine, 1e-3, path)
    return mine


def input_atoms(source, flags, tmp_path):
    """The atoms of `source` as gemmi reads them, less what `flags` leave out.

    gemmi refuses files whose columns 73-80 hold a line stamp; those are read
    with the stamp cut away.
    """
    try:
        gemmi.read_structure(source)
    except RuntimeError:
        cut = tmp_path / "unstamped.pdb"
        cut.write_text("".join(l.rstrip("\n")[:72] + "\n" for l in open(source)))
        source = str(cut)
    st = gemmi.read_structure(source)
    left_out = set()
    for m_index, model in enumerate(st):
        for chain in model:
            for res in chain:
                if res.het_flag != "H":
                    continue
                if "--hetatm" not in flags or (res.is_water() and "--water" not in flags):
                    left_out.add((m_index, chain.name.strip(), res.seqid.num, res.seqid.icode.strip(), res.name))
    return [a for a in gemmi_atoms(source) if a[0][:5] not in left_out]


CONVERSIONS = [
    ("1ubq.pdb", []),
    ("4oz7.pdb", ["--hetatm", "--water"]),
    ("3bkr.pdb", ["--hetatm", "--water"]),
    ("1LCD.pdb", ["--hetatm", "--water"]),
    ("2jo4.pdb", ["--hetatm"]),
    ("1a0q.cif", ["--hetatm", "--water"]),
    ("pdb1gdr.ent", []),  # a chain without a name, and a line stamp gemmi cannot read
]


@pytest.mark.parametrize("name,flags", CONVERSIONS)
@pytest.mark.parametrize("suffix", [".pdb", ".cif", ".pdb.gz", ".cif.gz"])
def test_convert_keeps_every_atom(tmp_path, name, flags, suffix):
    source = os.path.join(DATA, name)
    out = str(tmp_path / ("out" + suffix))
    protkit("convert", source, out, "--all-altlocs", *flags)
    written = readers_agree(out)
    # Occupancy and B are written with two decimals, as PDB files hold them.
    same_atoms(written, input_atoms(source, flags, tmp_path), 5e-3, name + suffix)


def test_large_system_round_trip(tmp_path):
    """100,000 atoms and 10,000 residues: hybrid-36 in PDB, whole numbers in mmCIF."""
    lines = [l for l in open(os.path.join(DATA, "2btv.pdb")) if l.startswith("ATOM  ")]
    st = gemmi.Structure()
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    number = 0
    last = None
    for copy in range(3):
        for l in lines:
            key = (copy, l[21:27])
            if key != last:
                last = key
                number += 1
                res = gemmi.Residue()
                res.name = l[17:20].strip()
                res.seqid = gemmi.SeqId(number, " ")
                chain.add_residue(res)
            a = gemmi.Atom()
            a.name = l[12:16].strip()
            a.element = gemmi.Element(a.name[0])
            a.pos = gemmi.Position(float(l[30:38]) + 200.0 * copy, float(l[38:46]), float(l[46:54]))
            a.occ = 1.0
            chain[len(chain) - 1].add_atom(a)
    model.add_chain(chain)
    st.add_model(model)
    st.setup_entities()
    source = str(tmp_path / "big.pdb")
    st.write_pdb(source)
    want = gemmi_atoms(source)
    assert len(want) > 100000
    for suffix in (".pdb", ".cif"):
        out = str(tmp_path / ("big_out" + suffix))
        done = protkit("convert", source, out)
        assert done.stderr == ""
        if suffix == ".pdb":
            assert max(len(l.rstrip("\n")) for l in open(out)) <= 80
        same_atoms(gemmi_atoms(out), want, 5e-3, suffix)


@pytest.mark.parametrize("suffix", [".pdb", ".cif"])
def test_superpose_out(tmp_path, suffix):
    ubq = os.path.join(DATA, "1ubq.pdb")
    out = str(tmp_path / ("moved" + suffix))
    protkit("superpose", ubq, ubq, "--out", out)
    same_atoms(readers_agree(out), input_atoms(ubq, [], tmp_path), 2e-3, "superpose onto itself")


def test_superpose_models_out(tmp_path):
    out = str(tmp_path / "models.pdb")
    protkit("superpose", os.path.join(DATA, "2jo4_two_models.pdb"), "--models", "--out", out)
    atoms = readers_agree(out)
    assert len({a[0][0] for a in atoms}) == 2


def test_rebuild_out(tmp_path):
    out = str(tmp_path / "rebuilt.pdb")
    protkit("rebuild", os.path.join(DATA, "1ubq.pdb"), "-o", out)
    atoms = readers_agree(out)
    assert {a[0][7] for a in atoms} == {"N", "C", "O"}


def test_embed_out(tmp_path):
    points = [(0, 0, 0), (3.8, 0, 0), (5.0, 3.5, 0), (2.0, 6.0, 1.0), (0.5, 3.0, 4.0)]
    dist = tmp_path / "points.dist"
    dist.write_text("".join(" ".join("%.6f" % math.dist(p, q) for q in points[: i + 1]) + "\n"
                            for i, p in enumerate(points)))
    out = str(tmp_path / "embedded.pdb")
    protkit("embed", str(dist), "--quiet", "--out", out)
    assert len(readers_agree(out)) == len(points)


def residues_by_gemmi(path):
    """(chain, segment, number, residue name, atom count) of every residue gemmi reads."""
    st = gemmi.read_structure(path)
    return sorted((c.name, r.segment.strip(), r.seqid.num, r.name, len(r)) for c in st[0] for r in c)


def test_long_chain_names_round_trip(tmp_path):
    """mmCIF chains AA, AB, A-2: kept by mmCIF output, refused by PDB output."""
    source = os.path.join(DATA, "long_chains.cif")
    cif = str(tmp_path / "out.cif")
    protkit("convert", source, cif)
    same_atoms(readers_agree(cif), gemmi_atoms(source), 5e-3, cif)
    assert [c.name for c in gemmi.read_structure(cif)[0]] == ["AA", "AB", "A-2"]
    pdb = str(tmp_path / "out.pdb")
    done = subprocess.run([PROTKIT, "convert", source, pdb], capture_output=True, text=True)
    assert done.returncode == 1 and not os.path.exists(pdb), done.stderr
    protkit("convert", source, pdb, "--shorten-chains")
    short = readers_agree(pdb)
    rename = {"AA": "A", "AB": "B", "A-2": "C"}
    want = [((m, rename[c], *rest), numbers) for (m, c, *rest), numbers in gemmi_atoms(source)]
    same_atoms(short, want, 5e-3, pdb)


@pytest.mark.parametrize("suffix", [".pdb", ".cif"])
def test_segments_keep_the_copies_apart(tmp_path, suffix):
    """Blank chains told apart by PROA and PROB: each copy keeps its residues and atoms."""
    source = os.path.join(DATA, "segments.pdb")
    out = str(tmp_path / ("out" + suffix))
    protkit("convert", source, out)
    got = residues_by_gemmi(out)
    assert len(got) == 24
    if suffix == ".pdb":
        # The segments go back to columns 73-76, as gemmi read them in the input.
        assert got == residues_by_gemmi(source)
        # Biopython reads no segments; it reads the output as it reads the input.
        same_atoms(biopython_atoms(out), biopython_atoms(source), 5e-3, out)
    else:
        # mmCIF has no segment item: the chains carry the segments' names.
        assert {c for c, *_ in got} == {"PROA", "PROB"}
        assert [n for *_, n in got] == [n for *_, n in residues_by_gemmi(source)]
        readers_agree(out)
