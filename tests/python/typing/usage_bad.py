# Calls with wrong types: mypy over the package's stubs reports each line
# marked "error" (test_stubs.py), so the stubs are seen and say something.
import protkit

s = protkit.read(42)  # error: path
protkit.sasa(s, radii="vdw")  # error: no such radii
protkit.sasa(s, depth="3")  # error: depth
total: str = protkit.sasa(s).total  # error: a float
protkit.superpose_models(s, chain=1)  # error: chain
n: str = s.chains[0].natoms  # error: an int
protkit.twosample(10, 12, "0", 1.0, 1.0, 2.0)  # error: avex
protkit.embed([[0.0]], driver="walk")  # error: no such driver
protkit.read("x.pdb", models=2)  # error: models is 'all' or 'first'
protkit.interface(s, ["A", "B"])  # error: groups is a text
frames: int = protkit.sasa_frames(s, s.coords[None]).total  # error: an array
protkit.Structure.from_arrays(["CA"], ["ALA"], [1], ["A"])  # error: coords missing
listed: protkit.SasaResult = protkit.sasa(s, models=3)  # error: a list of results
