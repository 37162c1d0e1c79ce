# Type stubs of protkit.sasa and its result, with the types its docstrings give.
import os
from typing import Literal, Sequence, overload

import numpy as np
from numpy.typing import NDArray

from ._protkit import Structure

_Table = Literal["Ahmad", "Miller", "Sander", "Wilke"]

class SasaResult:
    """Accessible surface areas in square angstrom, one row per residue."""

    chain: NDArray[np.str_]
    resnum: NDArray[np.int32]
    icode: NDArray[np.str_]
    resname: NDArray[np.str_]
    area: NDArray[np.float64]
    relative: NDArray[np.float64] | None
    relative_table: str | None
    atom_residue: NDArray[np.int32] | None
    atom_name: NDArray[np.str_] | None
    atom_serial: NDArray[np.int32] | None
    atom_area: NDArray[np.float64] | None
    total: float
    chain_totals: dict[str, float]
    selections: dict[str, float]
    model: int | None
    def __init__(self, arrays: dict[str, object]) -> None: ...
    def __len__(self) -> int: ...
    def to_pandas(self, per_atom: bool = False) -> object: ...

@overload
def sasa(
    structure: Structure,
    *,
    depth: int = 3,
    probe: float = 1.4,
    radii: Literal["element", "occupancy", "bfactor", "protor", "naccess", "oons"] = "element",
    per_atom: bool = False,
    relative: _Table | bool | None = None,
    chains: str | Sequence[str] | None = None,
    separate_chains: bool = False,
    threads: int = 1,
    hydrogens: bool = False,
    radii_file: str | os.PathLike[str] | None = None,
    algorithm: Literal["sphere", "lee-richards"] = "sphere",
    slices: int = 20,
    select: str | Sequence[str] | None = None,
    unknown: Literal["guess", "skip", "halt"] = "guess",
    model: int | None = None,
    models: None = None,
    join_models: bool = False,
) -> SasaResult: ...
@overload
def sasa(
    structure: Structure,
    *,
    depth: int = 3,
    probe: float = 1.4,
    radii: Literal["element", "occupancy", "bfactor", "protor", "naccess", "oons"] = "element",
    per_atom: bool = False,
    relative: _Table | bool | None = None,
    chains: str | Sequence[str] | None = None,
    separate_chains: bool = False,
    threads: int = 1,
    hydrogens: bool = False,
    radii_file: str | os.PathLike[str] | None = None,
    algorithm: Literal["sphere", "lee-richards"] = "sphere",
    slices: int = 20,
    select: str | Sequence[str] | None = None,
    unknown: Literal["guess", "skip", "halt"] = "guess",
    model: int | None = None,
    models: Literal["all"] | int | Sequence[int],
    join_models: Literal[False] = False,
) -> list[SasaResult]: ...
