"""protkit.rebuild and rebuild_structure against protkit rebuild."""

import threading

import numpy as np
import pytest

import protkit
from conftest import data, run_cli


@pytest.mark.parametrize("name", ["pdb1gdr.ent", "1ubq.pdb", "1orc.pdb"])
def test_structure_equals_protkit_rebuild(tmp_path, name):
    rebuilt = protkit.rebuild_structure(protkit.read(data(name)))
    run_cli("rebuild", data(name), "-o", tmp_path / "cli.pdb")
    cli = protkit.read(tmp_path / "cli.pdb")
    for field in ["coords", "names", "resnums", "resnames", "serials", "occupancy", "b_factor"]:
        np.testing.assert_array_equal(getattr(rebuilt, field), getattr(cli, field), err_msg=field)
    assert [c.sequence for c in rebuilt.chains] == [c.sequence for c in cli.chains]


def test_arrays_equal_protkit_rebuild(tmp_path):
    s = protkit.read(data("1ubq.pdb"), atoms="ca")
    atoms = protkit.rebuild(s.coords, s.resnames.tolist())
    run_cli("rebuild", data("1ubq.pdb"), "-o", tmp_path / "cli.pdb")
    cli = protkit.read(tmp_path / "cli.pdb")
    for name in ["N", "CA", "C", "O", "CB", "CG", "CD"]:
        rows = cli.coords[cli.names == name]
        got = atoms[name][~np.isnan(atoms[name][:, 0])]
        assert got.shape == rows.shape, name
        assert [["%.3f" % v for v in p] for p in got] == [["%.3f" % v for v in p] for p in rows], name
    # Glycines have no CB, prolines alone CG and CD.
    gly = s.resnames == "GLY"
    assert np.isnan(atoms["CB"][gly]).all() and not np.isnan(atoms["CB"][~gly]).any()
    assert (~np.isnan(atoms["CD"][:, 0]) == (s.resnames == "PRO")).all()
    # A one-letter sequence does the same.
    same = protkit.rebuild(s.coords, s.chains[0].sequence)
    np.testing.assert_array_equal(same["O"], atoms["O"])


def test_threads_take_turns_on_the_stores():
    traces = [protkit.read(data(n), atoms="ca") for n in ["1ubq.pdb", "1orc.pdb"]]
    alone = [protkit.rebuild(t.coords, t.resnames.tolist())["CB"] for t in traces]
    results = {}

    def work(k):
        for _ in range(20):
            got = protkit.rebuild(traces[k].coords, traces[k].resnames.tolist())["CB"]
            if not np.array_equal(got, alone[k], equal_nan=True):
                results[k] = got
                return
        results[k] = alone[k]

    threads = [threading.Thread(target=work, args=(k,)) for k in (0, 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in (0, 1):
        np.testing.assert_array_equal(results[k], alone[k])


@pytest.mark.usefixtures("no_c_stderr")
def test_errors():
    two = np.zeros((2, 3))
    with pytest.raises(ValueError, match="at least 3 are needed"):
        protkit.rebuild(two, ["ALA", "GLY"])
    with pytest.raises(ValueError, match="2 names for 3 C-alphas"):
        protkit.rebuild(np.zeros((3, 3)), ["ALA", "GLY"])
    with pytest.raises(ValueError, match="three-letter residue name"):
        protkit.rebuild(np.zeros((3, 3)), ["ALA", "GLY", "G"])
    with pytest.raises(ValueError, match="at most 1000 residues"):
        protkit.rebuild(np.zeros((1001, 3)), "A" * 1001)
    with pytest.raises(ValueError, match="outside -999.999 to 9999.999"):
        protkit.rebuild(np.full((3, 3), 1e5), "AAA")
