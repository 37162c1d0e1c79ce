# Type stubs of protkit.sasa_frames and its result, with the types its docstrings give.
from typing import Literal, Sequence

import numpy as np
from numpy.typing import ArrayLike, NDArray

from ._protkit import Structure

class SasaFrames:
    """Accessible surface areas in square angstrom of every frame."""

    total: NDArray[np.float64]
    area: NDArray[np.float64]
    chain: NDArray[np.str_]
    resnum: NDArray[np.int32]
    icode: NDArray[np.str_]
    resname: NDArray[np.str_]
    atom_area: NDArray[np.float64] | None
    atom_residue: NDArray[np.int32] | None
    atom_name: NDArray[np.str_] | None
    atom_serial: NDArray[np.int32] | None
    def __init__(self, arrays: dict[str, object]) -> None: ...
    def __len__(self) -> int: ...

def sasa_frames(
    structure: Structure,
    coords: ArrayLike,
    *,
    depth: int = 3,
    radii: Literal["element", "occupancy", "bfactor", "protor", "naccess", "oons"] = "element",
    probe: float = 1.4,
    per_atom: bool = False,
    threads: int = 0,
    model: int | None = None,
    chains: str | Sequence[str] | None = None,
    hydrogens: bool = False,
) -> SasaFrames: ...
