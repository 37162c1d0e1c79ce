# Type stubs of protkit.superpose_structures, superpose_models and their
# results, with the types their docstrings give.
from typing import Literal, NamedTuple, overload

import numpy as np
from numpy.typing import ArrayLike, NDArray

from ._protkit import Structure

class Superposition(NamedTuple):
    """The best superposition of the C-alphas of one structure onto another's."""

    rmsd: float
    rotation: NDArray[np.float64]
    centre_a: NDArray[np.float64]
    centre_b: NDArray[np.float64]
    pairs: NDArray[np.int64]

class ChainAlignment(NamedTuple):
    """The global alignment of one chain of a with one chain of b."""

    chain_a: str
    chain_b: str
    score: int
    row_a: str
    marks: str
    row_b: str

class StructureFit:
    """A superposition of the C-alphas of a onto those of b with outlier rejection and scores."""

    pairing: Literal["alignment", "number"]
    rotation: NDArray[np.float64]
    centre_a: NDArray[np.float64]
    centre_b: NDArray[np.float64]
    rmsd_all: float
    rmsd: float
    nkept: int
    cycles: int
    cutoff: float
    tm_score: float
    tm_norm: Literal["a", "b"]
    tm_norm_length: int
    gdt_ts: float
    gdt_ha: float
    pairs: NDArray[np.int64]
    kept: NDArray[np.bool_]
    distances: NDArray[np.float64]
    identical: int | None
    alignments: list[ChainAlignment]
    def __init__(self, fields: dict[str, object]) -> None: ...

class ModelFit:
    """The models of an ensemble fitted onto the first model or onto their mean."""

    nmodels: int
    chains_per_model: int
    left_out: int
    reference: Literal["first", "mean"]
    iterations: int
    converged: bool
    atoms: NDArray[np.int64]
    calphas: NDArray[np.float64]
    mean: NDArray[np.float64]
    rmsd: NDArray[np.float64]
    rmsf: NDArray[np.float64]
    rotation: NDArray[np.float64]
    centre_model: NDArray[np.float64]
    centre_reference: NDArray[np.float64]
    coords: NDArray[np.float32]
    def __init__(self, fields: dict[str, object]) -> None: ...

# Without the fit options a Superposition, with any of them a StructureFit.
@overload
def superpose_structures(
    a: Structure,
    b: Structure,
    chain_a: str | None = None,
    chain_b: str | None = None,
    weights: ArrayLike | None = None,
) -> Superposition: ...
@overload
def superpose_structures(
    a: Structure,
    b: Structure,
    chain_a: str | None = None,
    chain_b: str | None = None,
    weights: ArrayLike | None = None,
    *,
    align: bool = False,
    cycles: int | None = None,
    cutoff: float | None = None,
    tm_norm: Literal["a", "b"] | None = None,
    gap_open: int | None = None,
    gap_extend: int | None = None,
) -> Superposition | StructureFit: ...
def superpose_models(structure: Structure, to_mean: bool = False, chain: str | None = None) -> ModelFit: ...
