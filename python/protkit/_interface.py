"""protkit.interface and its result."""

import warnings

from . import _protkit


class Interface:
    """The buried area between two groups of chains, as protkit sasa
    --interface reports it, in square angstrom.

    ``text`` ('A,C:B'), ``group_a`` and ``group_b`` ('A,C', 'B');
    ``area_a``, ``area_b``: each group computed alone; ``area_ab``: both
    together; ``buried`` = area_a + area_b - area_ab; ``buried_a``,
    ``buried_b``: each group's residues' buried areas summed.
    Per residue of both groups, in model order: ``chain``, ``resnum``,
    ``icode``, ``resname``, ``group`` (1 or 2), ``alone`` (area with its own
    group only), ``complex`` (with both), ``residue_buried`` (alone -
    complex). ``interface_residues(min_buried=0.0)``: the rows buried by
    more than that, as the program lists them.
    """

    def __init__(self, arrays):
        for name in ("text", "group_a", "group_b", "area_a", "area_b", "area_ab", "buried_a",
                     "buried_b", "buried", "chain", "resnum", "icode", "resname", "group", "alone",
                     "complex", "residue_buried"):
            setattr(self, name, arrays[name])

    def interface_residues(self, min_buried=0.0):
        """The indices of the rows buried by more than min_buried."""
        return (self.residue_buried > min_buried).nonzero()[0]

    def __repr__(self):
        return "<protkit.Interface %s: buried %.2f>" % (self.text, self.buried)


def interface(structure, groups, *, depth=3, radii="element", threads=1, hydrogens=False, model=None):
    """The interface between two groups of chains: 'A:B', or 'A,C:B'.

    Each group is computed alone and both together, as protkit sasa
    --interface does (the same numbers). depth, radii, threads, hydrogens
    and model as for :func:`sasa`. Returns an :class:`Interface`. Raises
    ValueError for a malformed text or a chain the model lacks ("no chain
    'Z' in the first model of FILE").
    """
    if not isinstance(groups, str):
        raise TypeError("groups must be a text such as 'A:B', not %s" % type(groups).__name__)
    arrays = _protkit._interface(structure, groups, depth=depth, radii=radii, threads=threads,
                                 hydrogens=hydrogens, model=model)
    if arrays["model_note"] is not None:
        warnings.warn(arrays["model_note"], stacklevel=2)
    return Interface(arrays)
