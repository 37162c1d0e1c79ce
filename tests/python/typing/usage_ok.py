# Calls of the whole API as a user writes them: mypy over the package's
# stubs finds no error here (test_stubs.py).
import copy

import numpy as np
from numpy.typing import NDArray

import protkit

version: str = protkit.__version__
s: protkit.Structure = protkit.read("examples/1ubq.pdb", atoms="all", hetatm=True)
chain: protkit.Chain = s.chains[0]
natoms: int = chain.natoms + chain.nres + chain.start
ids: str = chain.id + chain.sequence + chain.type
coords: NDArray[np.float32] = s.coords
s.coords = coords * 2
resolution: float | None = s.resolution
header: str = s.id_code + s.classification + s.dep_date + s.compound + s.source + s.experiment + s.path
s.write("out.pdb", remarks=["moved"], stamped=False)

result: protkit.SasaResult = protkit.sasa(s, depth=2, radii="protor", relative="Wilke", chains="A")
total: float = result.total + result.chain_totals["A"]
areas: NDArray[np.float64] = result.area[result.resnum > 3]
rows: int = len(result)

rmsd, rotation, centre_x, centre_y = protkit.superpose(coords, coords)
moved: NDArray[np.float64] = protkit.transform(coords, rotation, centre_x, centre_y)
plain: protkit.Superposition = protkit.superpose_structures(s, s, chain_a="A", chain_b="A")
fit = protkit.superpose_structures(s, s, align=True, cycles=5, cutoff=2.0, tm_norm="b")
if isinstance(fit, protkit.StructureFit):
    kept: int = fit.nkept
    for alignment in fit.alignments:
        line: str = alignment.row_a + alignment.marks + alignment.row_b
models: protkit.ModelFit = protkit.superpose_models(s, to_mean=True)
rmsf: NDArray[np.float64] = models.rmsf

atoms: dict[str, NDArray[np.float64]] = protkit.rebuild(coords, chain.sequence)
rebuilt: protkit.Structure = protkit.rebuild_structure(s)
points: NDArray[np.float64] = protkit.embed(np.eye(5), dims=3, driver="pull", mode=2)
p, f = protkit.f_test(10, 12, 1.0, 2.0)
p, t = protkit.t_test(10, 12, 0.0, 1.0, 1.0, 2.0)
p, t = protkit.tu_test(10, 12, 0.0, 1.0, 1.0, 2.0)
report: str = protkit.twosample(10, 12, 0.0, 1.0, 1.0, 2.0)
try:
    protkit.read("missing.pdb")
except protkit.Error as error:
    message: str = str(error)

from_text: protkit.Structure = protkit.read(open("examples/1ubq.pdb").read(), models="first")
with open("examples/1ubq.pdb", "rb") as handle:
    from_file: protkit.Structure = protkit.read(handle, unreadable="nan")
model_number: int = s.chains[-1].model
built: protkit.Structure = protkit.Structure.from_arrays(
    s.names, s.resnames, s.resnums, s.chain_ids, s.coords, elements=s.elements, models=[1] * len(s)
)
copied: protkit.Structure = copy.deepcopy(s)
second: protkit.SasaResult = protkit.sasa(s, model=2)
each_model: list[protkit.SasaResult] = protkit.sasa(s, models="all")
some_models: list[protkit.SasaResult] = protkit.sasa(s, models=[1, 2])
joined: protkit.SasaResult = protkit.sasa(s, join_models=True)
joined_model: int | None = joined.model
frames: protkit.SasaFrames = protkit.sasa_frames(s, np.stack([s.coords, s.coords]), per_atom=True, model=1)
frame_totals: NDArray[np.float64] = frames.total
frame_count: int = len(frames)
contact: protkit.Interface = protkit.interface(s, "A:B", depth=2, model=1)
buried: float = contact.buried + float(contact.residue_buried[contact.interface_residues(1.0)].sum())
