"""Chains named by more than one character, in the module: the mmCIF names
"AA", "AB", "A-2" of long_chains.cif and the segments PROA and PROB that
name the blank chains of segments.pdb."""

import numpy as np
import pytest

import protkit
from conftest import data


@pytest.mark.parametrize(
    "name, chains",
    [("long_chains.cif", ["AA", "AB", "A-2"]), ("segments.pdb", ["PROA", "PROB"])],
)
def test_every_chain_keeps_its_name(name, chains):
    s = protkit.read(data(name))
    assert [c.id for c in s.chains] == chains
    per_atom = s.chain_ids
    assert list(dict.fromkeys(per_atom.tolist())) == chains
    assert len(per_atom) == sum(c.natoms for c in s.chains)
    result = protkit.sasa(s)
    assert list(result.chain_totals) == chains
    assert sum(result.chain_totals.values()) == pytest.approx(result.total)
    # No two rows name the same residue.
    keys = set(zip(result.chain.tolist(), result.resnum.tolist(), result.icode.tolist()))
    assert len(keys) == len(result) == 12 * len(chains)


def test_segments_are_read():
    s = protkit.read(data("segments.pdb"))
    assert sorted(set(s.segments.tolist())) == ["PROA", "PROB"]
    one_letter = protkit.read(data("1ubq.pdb"))
    assert set(one_letter.segments.tolist()) == {""}
    assert one_letter.chain_ids.dtype == np.dtype("<U1")


def test_chains_are_asked_for_by_full_name():
    s = protkit.read(data("long_chains.cif"))
    alone = protkit.sasa(s, chains=["AB"])
    assert list(alone.chain_totals) == ["AB"]
    # One text that names a chain in full is that chain.
    assert protkit.sasa(s, chains="A-2").chain_totals.keys() == {"A-2"}
    with pytest.raises(ValueError, match="no chain 'A' in the first model"):
        protkit.sasa(s, chains=["A"])
    fit = protkit.superpose_structures(s, s, chain_a="AB", chain_b="AA")
    assert fit.rmsd == pytest.approx(0.0, abs=1e-3)
    # The frames take chains as sasa does: one text that names a chain in full.
    frames = protkit.sasa_frames(s, s.coords[np.newaxis], chains="A-2", depth=1)
    assert frames.total[0] == protkit.sasa(s, chains="A-2", depth=1).total


def test_pdb_output_refuses_long_names(tmp_path):
    s = protkit.read(data("long_chains.cif"))
    out = tmp_path / "long.pdb"
    with pytest.raises(ValueError, match="'AA', 'AB', 'A-2'"):
        s.write(str(out))
    assert not out.exists()
    cif = tmp_path / "long.cif"
    s.write(str(cif))
    assert [c.id for c in protkit.read(str(cif)).chains] == ["AA", "AB", "A-2"]
    segments = protkit.read(data("segments.pdb"))
    back = tmp_path / "segments.pdb"
    segments.write(str(back))
    assert [c.id for c in protkit.read(str(back)).chains] == ["PROA", "PROB"]


@pytest.mark.parametrize("name, chain", [("long_chains.cif", "AA"), ("segments.pdb", "PROA")])
def test_rebuilt_chain_keeps_its_name(name, chain):
    rebuilt = protkit.rebuild_structure(protkit.read(data(name)))
    assert [c.id for c in rebuilt.chains] == [chain]
    assert set(rebuilt.chain_ids.tolist()) == {chain}
    if name == "segments.pdb":
        assert set(rebuilt.segments.tolist()) == {"PROA"}
