# Type stubs of protkit.interface and its result, with the types its docstrings give.
from typing import Literal

import numpy as np
from numpy.typing import NDArray

from ._protkit import Structure

class Interface:
    """The buried area between two groups of chains, in square angstrom."""

    text: str
    group_a: str
    group_b: str
    area_a: float
    area_b: float
    area_ab: float
    buried_a: float
    buried_b: float
    buried: float
    chain: NDArray[np.str_]
    resnum: NDArray[np.int32]
    icode: NDArray[np.str_]
    resname: NDArray[np.str_]
    group: NDArray[np.int32]
    alone: NDArray[np.float64]
    complex: NDArray[np.float64]
    residue_buried: NDArray[np.float64]
    def __init__(self, arrays: dict[str, object]) -> None: ...
    def interface_residues(self, min_buried: float = 0.0) -> NDArray[np.intp]: ...

def interface(
    structure: Structure,
    groups: str,
    *,
    depth: int = 3,
    radii: Literal["element", "occupancy", "bfactor", "protor", "naccess", "oons"] = "element",
    threads: int = 1,
    hydrogens: bool = False,
    model: int | None = None,
) -> Interface: ...
