"""protkit.sasa_frames and its result: the surface of every frame of a trajectory."""

import warnings

from . import _protkit


class SasaFrames:
    """Accessible surface areas in square angstrom of every frame.

    ``total``: (F,) each frame's total. ``area``: (F, R) each frame's
    residue areas, the residues named once by ``chain``, ``resnum``,
    ``icode`` and ``resname`` (R each, in the order of protkit.sasa).
    With ``per_atom=True`` (else ``None``): ``atom_area`` (F, A), with
    ``atom_residue``, ``atom_name``, ``atom_serial`` (A each).
    """

    def __init__(self, arrays):
        self.total = arrays["total"]
        self.area = arrays["area"]
        self.chain = arrays["chain"]
        self.resnum = arrays["resnum"]
        self.icode = arrays["icode"]
        self.resname = arrays["resname"]
        self.atom_area = arrays.get("atom_area")
        self.atom_residue = arrays.get("atom_residue")
        self.atom_name = arrays.get("atom_name")
        self.atom_serial = arrays.get("atom_serial")

    def __len__(self):
        return len(self.total)

    def __repr__(self):
        return "<protkit.SasaFrames: %d frames, %d residues>" % (len(self), len(self.chain))


def sasa_frames(
    structure,
    coords,
    *,
    depth=3,
    radii="element",
    probe=1.4,
    per_atom=False,
    threads=0,
    model=None,
    chains=None,
    hydrogens=False,
):
    """The solvent-accessible surface of every frame of a trajectory.

    structure: the protkit.Structure whose atoms the frames move.
    coords: (F, N, 3) coordinates in angstrom, float32 or float64, for the N
    atoms of the structure in its order (len(structure)); float64 values are
    rounded to float32, as assigning them to Structure.coords rounds them.
    depth, radii, model, chains, hydrogens: as for :func:`sasa`.
    probe: the probe radius added to every atom's radius (1.4 A).
    per_atom: also hand back every atom's area in every frame.
    threads: threads sharing out the frames (0: all cores); each frame is
    computed on one thread, so the numbers do not depend on it.

    Frame k holds exactly (bit for bit) what ``sasa(structure, ...)`` gives
    when the structure holds frame k's coordinates. The work runs inside the
    library without the GIL. Returns a :class:`SasaFrames`. Raises
    ValueError for a wrong shape, a coordinate that is not a finite number
    (naming the frame and the atom) or a bad option; TypeError for an
    argument of the wrong type.
    """
    arrays = _protkit._sasa_frames(
        structure,
        coords,
        depth=depth,
        radii=radii,
        probe=probe,
        per_atom=per_atom,
        threads=threads,
        model=model,
        chains=chains,
        hydrogens=hydrogens,
    )
    if arrays["model_note"] is not None:
        warnings.warn(arrays["model_note"], stacklevel=2)
    return SasaFrames(arrays)
