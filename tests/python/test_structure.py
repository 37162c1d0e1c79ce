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
