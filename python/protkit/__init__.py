"""protkit: protein structures from Python, over the protkit C libraries.

Read and write structures (:func:`read` of files, text, bytes and file
objects, :meth:`Structure.write`), build them from arrays
(:meth:`Structure.from_arrays`, :func:`from_gemmi`, :func:`from_mdanalysis`),
compute solvent-accessible surfaces (:func:`sasa`, :func:`sasa_frames` for
the frames of a trajectory, :func:`interface` for buried areas), superpose point sets and
structures (:func:`superpose`, :func:`transform`, :func:`superpose_structures`,
with sequence alignment, outlier rejection and TM-score), fit the models of
an ensemble (:func:`superpose_models`), rebuild main chains from C-alpha
traces (:func:`rebuild`, :func:`rebuild_structure`), embed points from
distances (:func:`embed`) and compare two samples (:func:`f_test`,
:func:`t_test`, :func:`tu_test`, :func:`twosample`).

Arrays come and go as NumPy arrays. Failures raise ``FileNotFoundError`` (and
the other ``OSError`` kinds), ``ValueError``, ``MemoryError`` or
:class:`Error`, with the reason as the message. Long computations release the
GIL, so threads working on different structures run at once.
"""

from ._version import __version__
from ._protkit import Chain, Error, Structure
from . import _protkit
from ._signatures import checked as _checked

embed = _checked(_protkit.embed)
f_test = _checked(_protkit.f_test)
rebuild = _checked(_protkit.rebuild)
rebuild_structure = _checked(_protkit.rebuild_structure)
superpose = _checked(_protkit.superpose)
t_test = _checked(_protkit.t_test)
transform = _checked(_protkit.transform)
tu_test = _checked(_protkit.tu_test)
twosample = _checked(_protkit.twosample)
from ._frames import SasaFrames, sasa_frames
from ._interface import Interface, interface
from ._sasa import SasaResult, sasa
from ._structures import from_gemmi, from_mdanalysis, read
from ._superpose import ChainAlignment, ModelFit, StructureFit, Superposition, superpose_models, superpose_structures

__all__ = [
    "Chain",
    "ChainAlignment",
    "Error",
    "Interface",
    "ModelFit",
    "SasaFrames",
    "SasaResult",
    "Structure",
    "StructureFit",
    "Superposition",
    "embed",
    "f_test",
    "from_gemmi",
    "from_mdanalysis",
    "interface",
    "read",
    "rebuild",
    "rebuild_structure",
    "sasa",
    "sasa_frames",
    "superpose",
    "superpose_models",
    "superpose_structures",
    "t_test",
    "transform",
    "tu_test",
    "twosample",
]
