"""protkit.read, Structure and Structure.write."""

import filecmp
import threading

import numpy as np
import pytest

import protkit
from conftest import atom_lines, data, run_cli


@pytest.mark.parametrize("name", ["1ubq.pdb", "icode.pdb", "4oz7.pdb", "alt_model_twochain.pdb", "1d3z.pdb"])
def test_arrays_hold_the_atom_columns(name):
    s = protkit.read(data(name))
    rows = [r for r in atom_lines(data(name)) if r["altloc"] in " A"]
    assert len(s) == len(rows) == len(s.coords)
    assert s.coords.dtype == np.float32 and s.coords.shape == (len(rows), 3)
    np.testing.assert_array_equal(s.coords, np.array([r["xyz"] for r in rows], dtype=np.float32))
    assert s.names.tolist() == [r["name"] for r in rows]
    assert s.resnums.tolist() == [r["resnum"] for r in rows]
    assert s.icodes.tolist() == [r["icode"] for r in rows]
    assert s.chain_ids.tolist() == [r["chain"] for r in rows]
    assert s.serials.tolist() == [r["serial"] for r in rows]
    np.testing.assert_array_equal(s.occupancy, np.array([r["occupancy"] for r in rows], dtype=np.float32))
    np.testing.assert_array_equal(s.b_factor, np.array([r["b"] for r in rows], dtype=np.float32))
    standard = [r["resname"] for r in rows if r["resname"] not in ("MSE", "UNK", "HYP", "PR0")]
    assert [n for n, r in zip(s.resnames.tolist(), rows) if r["resname"] not in ("MSE", "UNK", "HYP", "PR0")] == standard
    assert sum(c.natoms for c in s.chains) == len(s)
    assert [c.start for c in s.chains] == list(np.cumsum([0] + [c.natoms for c in s.chains])[:-1])


def test_chains_and_header_of_ubiquitin():
    s = protkit.read(data("1ubq.pdb"))
    assert s.id_code == "1UBQ"
    assert s.resolution == 1.8
    assert s.experiment == "X-RAY DIFFRACTION"
    assert "UBIQUITIN" in s.compound
    [chain] = s.chains
    assert (chain.id, chain.type, chain.natoms, chain.nres) == ("A", "P", 602, 76)
    assert chain.sequence == "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG"
    assert s.elements[:5].tolist() == ["N", "C", "C", "O", "C"]
    assert repr(s) == "<protkit.Structure 1UBQ from '%s': 1 chain, 76 residues, 602 atoms>" % data("1ubq.pdb")
    assert "\n" not in repr(s)


def test_read_options_select_atoms():
    path = data("alt_model_twochain.pdb")
    rows = atom_lines(path)
    cases = [
        ({}, [r for r in rows if r["altloc"] in " A"]),
        ({"altlocs": "all"}, rows),
        ({"atoms": "ca"}, [r for r in rows if r["name"] == "CA" and r["altloc"] in " A"]),
        ({"atoms": "ca", "altlocs": "all"}, [r for r in rows if r["name"] == "CA"]),
    ]
    for options, wanted in cases:
        s = protkit.read(path, **options)
        assert s.serials.tolist() == [r["serial"] for r in wanted], options


def test_write_unchanged_equals_protkit_convert(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    s.write(tmp_path / "py.pdb")
    run_cli("convert", data("1ubq.pdb"), tmp_path / "cli.pdb")
    assert filecmp.cmp(tmp_path / "py.pdb", tmp_path / "cli.pdb", shallow=False)


@pytest.mark.parametrize("name, flags", [("x.CIF", []), ("x.cif.GZ", []), ("x.pdb", ["--stamped"])])
def test_write_chooses_the_format_as_protkit_convert(tmp_path, name, flags):
    s = protkit.read(data("1ubq.pdb"))
    s.write(tmp_path / ("py_" + name), stamped=bool(flags))
    run_cli("convert", data("1ubq.pdb"), tmp_path / ("cli_" + name), *flags)
    assert filecmp.cmp(tmp_path / ("py_" + name), tmp_path / ("cli_" + name), shallow=False)


def test_stamped_cards_do_not_go_into_an_mmcif_name(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    for name in ["x.cif", "x.CIF.gz"]:
        with pytest.raises(ValueError, match="stamped=True writes PDB cards, and .* names an mmCIF file"):
            s.write(tmp_path / name, stamped=True)
        assert not (tmp_path / name).exists()


def test_changed_coords_are_written(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    s.coords[:, 0] += 10.0  # in place
    s.write(tmp_path / "moved.pdb", remarks=["moved by ten"])
    back = protkit.read(tmp_path / "moved.pdb")
    np.testing.assert_allclose(back.coords, s.coords, atol=5e-4)
    assert "REMARK   4 moved by ten" in (tmp_path / "moved.pdb").read_text()
    # Assigning a whole array works too, with float64 converted.
    s.coords = np.zeros((len(s), 3))
    s.write(tmp_path / "zero.pdb")
    assert not protkit.read(tmp_path / "zero.pdb").coords.any()


def test_other_arrays_are_read_only_copies():
    s = protkit.read(data("1ubq.pdb"))
    for name in ["names", "resnames", "resnums", "icodes", "chain_ids", "elements", "occupancy", "b_factor", "serials"]:
        with pytest.raises(ValueError):
            getattr(s, name)[0] = getattr(s, name)[1]


@pytest.mark.usefixtures("no_c_stderr")
def test_errors_carry_the_reason(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        protkit.read(tmp_path / "missing.pdb")
    assert missing.value.filename == str(tmp_path / "missing.pdb")
    assert "No such file or directory" in str(missing.value)
    with pytest.raises(IsADirectoryError):
        protkit.read(tmp_path)
    with pytest.raises(ValueError, match="give hetatm=True too"):
        protkit.read(data("1ubq.pdb"), water=True)
    with pytest.raises(ValueError, match="atoms must be 'all' or 'ca'"):
        protkit.read(data("1ubq.pdb"), atoms="cb")
    s = protkit.read(data("1ubq.pdb"))
    with pytest.raises(ValueError, match=r"shape \(602, 3\)"):
        s.coords = np.zeros((601, 3))
    with pytest.raises(FileNotFoundError):
        s.write(tmp_path / "no" / "such" / "folder.pdb")
    with pytest.raises(ValueError, match="61 characters"):
        s.write(tmp_path / "long.pdb", remarks=["x" * 62])
    assert not (tmp_path / "long.pdb").exists()


def test_threads_read_at_once():
    names = ["2btv.pdb", "1a0q.pdb", "1ubq.pdb", "3nig.pdb"]
    alone = {n: protkit.read(data(n)).coords for n in names}
    got = {}
    threads = [threading.Thread(target=lambda n=n: got.__setitem__(n, protkit.read(data(n)).coords)) for n in names]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for n in names:
        np.testing.assert_array_equal(got[n], alone[n])


def test_hetatm_records_keep_their_names_and_elements():
    # 4oz7: ligands 22Q and 22W, two copper ions and 25 waters as HETATM records.
    plain = protkit.read(data("4oz7.pdb"))
    assert "CU1" not in set(plain.resnames.tolist())
    ligands = protkit.read(data("4oz7.pdb"), hetatm=True)
    names = ligands.resnames.tolist()
    assert names.count("22Q") == 28 and names.count("22W") == 28 and names.count("CU1") == 2
    assert "HOH" not in names
    elements = ligands.elements.tolist()
    assert [e for n, e in zip(names, elements) if n == "CU1"] == ["CU", "CU"]
    with_water = protkit.read(data("4oz7.pdb"), hetatm=True, water=True)
    assert with_water.resnames.tolist().count("HOH") == 25
    assert len(with_water) == len(ligands) + 25


def _changed_line(source, target, number, old, new):
    """`source` copied to `target` with `old` replaced by `new` on line `number` (from 1)."""
    lines = open(source).read().split("\n")
    assert old in lines[number - 1]
    lines[number - 1] = lines[number - 1].replace(old, new, 1)
    target.write_text("\n".join(lines))
    return target


def _bad_inputs(tmp_path):
    """(path, exception type, message pattern) for files that cannot be read."""
    import gzip
    import re

    whole = gzip.compress(open(data("1ubq.pdb"), "rb").read())
    (tmp_path / "truncated.pdb.gz").write_bytes(whole[: len(whole) // 2])
    # The gzip header, then a block of the reserved type 3.
    (tmp_path / "corrupt.pdb.gz").write_bytes(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07\x00")
    (tmp_path / "folder").mkdir()
    cif, pdb = data("1ubq.cif"), data("1ubq.pdb")
    cases = [
        (tmp_path / "missing.pdb", FileNotFoundError, "No such file or directory"),
        (tmp_path / "folder", IsADirectoryError, "Is a directory"),
        (_changed_line(cif, tmp_path / "quote.cif", 359, "26.913", "'26.913"), ValueError,
         "quote.cif: mmCIF line 359: quoted value without its closing '"),
        (_changed_line(cif, tmp_path / "unknown.cif", 359, "26.913", "?"), ValueError,
         "unknown.cif: line 359: the x coordinate is blank or no number"),
        (_changed_line(pdb, tmp_path / "comma.pdb", 323, "  26.913", "  24,902"), ValueError,
         "comma.pdb: line 323: the x coordinate is blank or no number"),
        (_changed_line(pdb, tmp_path / "blank.pdb", 323, "  26.913  26.639", " " * 16), ValueError,
         "blank.pdb: line 323: the x and y coordinates are blank or no number"),
        (tmp_path / "truncated.pdb.gz", ValueError, "truncated.pdb.gz: compressed data is truncated"),
        (tmp_path / "corrupt.pdb.gz", ValueError, "corrupt.pdb.gz: compressed data is corrupt"),
    ]
    return [(path, kind, re.escape(message)) for path, kind, message in cases]


@pytest.mark.usefixtures("no_c_stderr")
def test_bad_inputs_raise_by_their_kind(tmp_path):
    for path, kind, message in _bad_inputs(tmp_path):
        with pytest.raises(kind, match=message) as raised:
            protkit.read(path)
        assert type(raised.value) is kind, path  # never MemoryError for a bad file
        if issubclass(kind, OSError):
            assert raised.value.filename == str(path)
    with pytest.raises(ValueError, match="unreadable must be 'raise' or 'nan', not 'zero'"):
        protkit.read(data("1ubq.pdb"), unreadable="zero")


@pytest.mark.usefixtures("no_c_stderr")
def test_unreadable_coordinates_are_nan_never_zero(tmp_path):
    original = protkit.read(data("1ubq.pdb"))
    for name, line, old in [("1ubq.cif", 359, "26.913"), ("1ubq.pdb", 323, "  26.913")]:
        bad = _changed_line(data(name), tmp_path / ("bad_" + name), line, old, "?" if name.endswith("cif") else "  24,902")
        s = protkit.read(bad, unreadable="nan")
        assert np.isnan(s.coords[2, 0]) and s.coords[2, 1] == np.float32(26.639)
        # Nothing uses a made-up coordinate: every use names the atom.
        for use in [lambda: protkit.sasa(s), lambda: s.write(tmp_path / "out.pdb"),
                    lambda: protkit.superpose_structures(s, original)]:
            with pytest.raises(ValueError, match=r"atom 3 \(C of residue 1 in chain 'A'\) of .* could not be read"):
                use()
        assert not (tmp_path / "out.pdb").exists()
        # Given its coordinate back, the atom counts again.
        s.coords[2, 0] = 26.913
        assert protkit.sasa(s).total == protkit.sasa(original).total
    # NaN set by hand is refused by the writer too.
    original.coords[5] = np.nan
    with pytest.raises(ValueError, match=r"out.pdb: atom 6 \(CG of residue 1 in chain 'A'\) has a coordinate that is no finite number"):
        original.write(tmp_path / "out.pdb")
    assert not (tmp_path / "out.pdb").exists()


@pytest.mark.usefixtures("no_c_stderr")
def test_coordinate_array_cannot_shrink_under_the_structure(tmp_path):
    s = protkit.read(data("1ubq.pdb"))
    with pytest.raises(ValueError, match="does not own its data"):
        s.coords.resize((1, 3))
    # The structure's own array, reached behind its back, is checked before each use.
    s.coords.base.resize((1, 3), refcheck=False)
    for use in [lambda: s.write(tmp_path / "out.pdb"), lambda: protkit.sasa(s), lambda: s.coords,
                lambda: protkit.superpose_structures(s, s), lambda: protkit.superpose_models(s)]:
        with pytest.raises(ValueError, match=r"coordinates array of .*1ubq.pdb was changed in place"):
            use()
    assert not (tmp_path / "out.pdb").exists()
    # A whole new array mends it.
    s.coords = protkit.read(data("1ubq.pdb")).coords
    s.write(tmp_path / "out.pdb")
    np.testing.assert_array_equal(protkit.read(tmp_path / "out.pdb").coords, protkit.read(data("1ubq.pdb")).coords)
