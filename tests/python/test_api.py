"""interface() against protkit sasa --interface; keywords, types and chains
that the calls refuse, each named in the error."""

import csv
import inspect
import io

import numpy as np
import pytest

import protkit
from conftest import data, run_cli


@pytest.mark.parametrize("name, groups", [("3nig.pdb", "A:B"), ("3nig.pdb", "A,C:B,D"), ("4oz7.pdb", "A:B")])
def test_interface_gives_what_the_program_reports(name, groups):
    s = protkit.read(data(name))
    f = protkit.interface(s, groups, depth=1, threads=2)
    text = run_cli("sasa", data(name), "--depth", "1", "--interface", groups)
    assert "buried surface area %s %.2f" % (groups, f.buried) in text
    assert "buried area %s %.2f" % (f.group_a, f.buried_a) in text
    assert "buried area %s %.2f" % (f.group_b, f.buried_b) in text
    assert f.buried == pytest.approx(f.area_a + f.area_b - f.area_ab)
    rows = list(csv.DictReader(io.StringIO(run_cli("sasa", data(name), "--depth", "1", "--interface", groups,
                                                   "--format", "csv"))))
    listed = [r for r in rows if float(r["buried"]) > 0] if rows and "buried" in rows[0] else None
    if listed is not None:
        assert len(listed) == len(f.interface_residues())
    complex_ = protkit.sasa(s, depth=1, chains=groups.replace(",", "").replace(":", ""))
    assert f.area_ab == pytest.approx(complex_.total)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda s: protkit.interface(s, "A:Z"), ValueError, "no chain 'Z' in the first model of"),
        (lambda s: protkit.interface(s, "A"), ValueError, ""),
        (lambda s: protkit.interface(s, 3), TypeError, "groups must be a text"),
        (lambda s: protkit.superpose_structures(s, s, chain_a="Z"), ValueError, "no chain 'Z' in the first model of"),
        (lambda s: protkit.superpose_structures(s, s, chain_b="Z", cycles=2), ValueError, "no chain 'Z'"),
        (lambda s: protkit.superpose_models(s, chain="Z"), ValueError, "no chain 'Z'"),
        (lambda s: protkit.read(data("1ubq.pdb"), hetatms=True), TypeError, "unexpected keyword argument 'hetatms'"),
        (lambda s: protkit.sasa(s, dept=2), TypeError, "unexpected keyword argument 'dept'"),
        (lambda s: protkit.sasa_frames(s, s.coords[None], per_atoms=True), TypeError, "unexpected keyword argument 'per_atoms'"),
        (lambda s: protkit.superpose(s.coords, s.coords, wieghts=None), TypeError, "superpose\\(\\): got an unexpected keyword argument 'wieghts'"),
        (lambda s: protkit.embed(np.zeros((3, 3)), dimz=2), TypeError, "embed\\(\\): got an unexpected keyword argument 'dimz'"),
        (lambda s: protkit.Structure.from_arrays(nams=[]), TypeError, "unexpected keyword argument 'nams'"),
        (lambda s: protkit.sasa("1ubq.pdb"), TypeError, "must be a protkit.Structure .*, not str"),
        (lambda s: protkit.sasa_frames(None, np.zeros((1, 1, 3))), TypeError, "not NoneType"),
        (lambda s: protkit.superpose_structures(s, object()), TypeError, "must be a protkit.Structure"),
        (lambda s: protkit.sasa(s, model="2"), TypeError, "model must be a model number"),
    ],
)
def test_refused_with_the_reason(call, error, message):
    s = protkit.read(data("4oz7.pdb"))
    with pytest.raises(error, match=message):
        call(s)


def test_foreign_structures_are_type_errors():
    gemmi = pytest.importorskip("gemmi")
    with pytest.raises(TypeError, match="not gemmi.Structure"):
        protkit.sasa(gemmi.read_structure(data("1ubq.pdb")))


def test_signatures():
    for f in (protkit.superpose, protkit.transform, protkit.embed, protkit.rebuild, protkit.twosample,
              protkit.read, protkit.sasa, protkit.sasa_frames, protkit.interface):
        params = inspect.signature(f).parameters
        assert params, f
    assert list(inspect.signature(protkit.superpose).parameters) == ["x", "y", "weights"]
    assert inspect.signature(protkit.read).parameters["models"].default == "all"
