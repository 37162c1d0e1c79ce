# Type stubs of the extension module, with the parameter types its docstrings give.
import os
from typing import Callable, Literal, Sequence

import numpy as np
from numpy.typing import ArrayLike, NDArray

_Path = str | os.PathLike[str]

class Error(Exception):
    """A failure inside the protkit libraries, with their reason as the message."""

class Chain:
    """One chain of a structure (a copy of its description)."""
    @property
    def id(self) -> str: ...
    @property
    def type(self) -> Literal["P", "A", "X"]: ...
    @property
    def sequence(self) -> str: ...
    @property
    def natoms(self) -> int: ...
    @property
    def nres(self) -> int: ...
    @property
    def start(self) -> int: ...
    @property
    def model(self) -> int: ...

class Structure:
    """A structure read by protkit.read: chains, atom arrays and header fields."""
    @property
    def coords(self) -> NDArray[np.float32]: ...
    @coords.setter
    def coords(self, value: ArrayLike) -> None: ...
    @property
    def chains(self) -> list[Chain]: ...
    @property
    def names(self) -> NDArray[np.str_]: ...
    @property
    def resnames(self) -> NDArray[np.str_]: ...
    @property
    def resnums(self) -> NDArray[np.int32]: ...
    @property
    def icodes(self) -> NDArray[np.str_]: ...
    @property
    def altlocs(self) -> NDArray[np.str_]: ...
    @property
    def chain_ids(self) -> NDArray[np.str_]: ...
    @property
    def elements(self) -> NDArray[np.str_]: ...
    @property
    def segments(self) -> NDArray[np.str_]: ...
    @property
    def occupancy(self) -> NDArray[np.float32]: ...
    @property
    def b_factor(self) -> NDArray[np.float32]: ...
    @property
    def serials(self) -> NDArray[np.int32]: ...
    @property
    def id_code(self) -> str: ...
    @property
    def classification(self) -> str: ...
    @property
    def dep_date(self) -> str: ...
    @property
    def compound(self) -> str: ...
    @property
    def source(self) -> str: ...
    @property
    def experiment(self) -> str: ...
    @property
    def resolution(self) -> float | None: ...
    @property
    def path(self) -> str: ...
    def __len__(self) -> int: ...
    def write(self, path: _Path, remarks: Sequence[str] = ..., *, stamped: bool = False) -> None: ...
    # Set by protkit._structures when the package is imported.
    @staticmethod
    def from_arrays(
        names: ArrayLike,
        resnames: ArrayLike,
        resnums: ArrayLike,
        chains: ArrayLike,
        coords: ArrayLike,
        elements: ArrayLike | None = None,
        icodes: ArrayLike | None = None,
        altlocs: ArrayLike | None = None,
        hetatm: ArrayLike | None = None,
        occupancy: ArrayLike | None = None,
        b_factor: ArrayLike | None = None,
        segments: ArrayLike | None = None,
        models: ArrayLike | None = None,
    ) -> Structure: ...
    def __reduce__(
        self,
    ) -> tuple[
        Callable[[bytes, str, NDArray[np.float32]], Structure], tuple[bytes, str, NDArray[np.float32]]
    ]: ...
    def __copy__(self) -> Structure: ...
    def __deepcopy__(self, memo: dict[int, object]) -> Structure: ...

# The reader behind protkit.read (which takes text, bytes and file objects too).
def _read(
    path: _Path | bytes | os.PathLike[bytes],
    *,
    atoms: Literal["all", "ca"] = "all",
    altlocs: Literal["first", "all"] = "first",
    amino_acids_only: bool = False,
    hetatm: bool = False,
    water: bool = False,
    unreadable: Literal["raise", "nan"] = "raise",
    models: Literal["all", "first"] = "all",
    label: str | None = None,
) -> Structure: ...
def superpose(
    x: ArrayLike, y: ArrayLike, weights: ArrayLike | None = None
) -> tuple[float, NDArray[np.float64], NDArray[np.float64], NDArray[np.float64]]: ...
def transform(
    points: ArrayLike, rotation: ArrayLike, centre_x: ArrayLike, centre_y: ArrayLike
) -> NDArray[np.float64]: ...
def rebuild(ca_coords: ArrayLike, resnames: str | Sequence[str]) -> dict[str, NDArray[np.float64]]: ...
def rebuild_structure(structure: Structure) -> Structure: ...
def embed(
    distances: ArrayLike,
    weights: ArrayLike | None = None,
    *,
    dims: int = 3,
    driver: Literal["step", "pull"] = "step",
    mode: Literal[0, 2, 3] = 3,
    quiet: bool = True,
) -> NDArray[np.float64]: ...
def f_test(nx: int, ny: int, varx: float, vary: float) -> tuple[float, float]: ...
def t_test(nx: int, ny: int, avex: float, avey: float, varx: float, vary: float) -> tuple[float, float]: ...
def tu_test(nx: int, ny: int, avex: float, avey: float, varx: float, vary: float) -> tuple[float, float]: ...
def twosample(nx: int, ny: int, avex: float, avey: float, varx: float, vary: float) -> str: ...

# The calls behind the Python-level functions of _sasa, _frames, _interface and _superpose.
def _sasa(
    structure: Structure,
    *,
    depth: int,
    radii: str,
    per_atom: bool,
    relative: str | bool | None,
    chains: str | Sequence[str] | None,
    separate_chains: bool,
    threads: int,
    hydrogens: bool = False,
    radii_file: _Path | None = None,
    algorithm: str = "sphere",
    slices: int = 20,
    select: str | Sequence[str] | None = None,
    unknown: str = "guess",
    model: int | None = None,
    probe: float = 1.4,
    join_models: bool = False,
) -> dict[str, object]: ...
def _model_numbers(structure: Structure) -> list[int]: ...
def _sasa_frames(
    structure: Structure,
    coords: ArrayLike,
    *,
    depth: int,
    radii: str,
    probe: float,
    per_atom: bool,
    threads: int,
    model: int | None,
    chains: str | Sequence[str] | None,
    hydrogens: bool,
) -> dict[str, object]: ...
def _interface(
    structure: Structure,
    groups: str,
    *,
    depth: int,
    radii: str,
    threads: int,
    hydrogens: bool,
    model: int | None,
) -> dict[str, object]: ...
def _superpose_fit(
    a: Structure,
    b: Structure,
    chain_a: str | None,
    chain_b: str | None,
    align: bool,
    cycles: int,
    cutoff: float,
    tm_norm: str,
    gap_open: int,
    gap_extend: int,
) -> dict[str, object]: ...
def _superpose_models(structure: Structure, chain: str | None, to_mean: bool) -> dict[str, object]: ...
def _superpose_structures(
    a: Structure,
    b: Structure,
    chain_a: str | None = None,
    chain_b: str | None = None,
    weights: ArrayLike | None = None,
) -> tuple[object, ...]: ...
