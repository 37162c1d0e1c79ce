"""protkit.superpose_structures and its result."""

from collections import namedtuple

from . import _protkit

Superposition = namedtuple("Superposition", "rmsd rotation centre_a centre_b pairs")
Superposition.__doc__ = """The best superposition of the C-alphas of one structure onto another's.

rmsd: weighted RMS deviation; rotation (3, 3), centre_a, centre_b (3,):
b ~ rotation @ (a - centre_a) + centre_b, so
``a.coords = protkit.transform(a.coords, rotation, centre_a, centre_b)``
moves a onto b. pairs: (m, 2) atom indices into a's and b's arrays, one row
per C-alpha pair in pairing order."""


def superpose_structures(a, b, chain_a=None, chain_b=None, weights=None):
    """Superposes the C-alpha atoms of structure a onto those of b.

    Pairs them as protkit superpose does: the chains of each structure (only
    those with identifier chain_a / chain_b when given) in file order, the
    k-th chain of a with the k-th of b, and within them the C-alphas with the
    same residue number and insertion code (each C-alpha of b once).
    weights: one per pair, in pairing order (default 1 each).

    Returns a :class:`Superposition`. Raises ValueError when no C-alpha pairs
    up, or when the pairs lie in a plane or on a line.
    """
    return Superposition(*_protkit._superpose_structures(a, b, chain_a, chain_b, weights))
