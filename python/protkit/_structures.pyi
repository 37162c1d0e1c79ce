# Type stubs of protkit.read, from_arrays, from_gemmi and from_mdanalysis,
# with the types their docstrings give.
import os
from typing import Literal, Protocol

from numpy.typing import ArrayLike

from ._protkit import Structure

class _Readable(Protocol):
    # A file object open for reading, binary or text.
    def read(self) -> bytes | str: ...

# A path, the text or bytes of a structure, or a file object.
_Source = str | bytes | bytearray | memoryview | os.PathLike[str] | os.PathLike[bytes] | _Readable

def read(
    path: _Source,
    *,
    atoms: Literal["all", "ca"] = "all",
    altlocs: Literal["first", "all"] = "first",
    amino_acids_only: bool = False,
    hetatm: bool = False,
    water: bool = False,
    unreadable: Literal["raise", "nan"] = "raise",
    models: Literal["all", "first"] = "all",
) -> Structure: ...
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

# gemmi and MDAnalysis are optional and without type stubs of their own:
# the objects are checked when called (TypeError for others).
def from_gemmi(structure_or_model: object) -> Structure: ...
def from_mdanalysis(atomgroup: object) -> Structure: ...
