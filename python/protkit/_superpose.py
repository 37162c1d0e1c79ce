"""protkit.superpose_structures, superpose_models and their results."""

from collections import namedtuple

from . import _protkit

Superposition = namedtuple("Superposition", "rmsd rotation centre_a centre_b pairs")
Superposition.__doc__ = """The best superposition of the C-alphas of one structure onto another's.

rmsd: weighted RMS deviation; rotation (3, 3), centre_a, centre_b (3,):
b ~ rotation @ (a - centre_a) + centre_b, so
``a.coords = protkit.transform(a.coords, rotation, centre_a, centre_b)``
moves a onto b. pairs: (m, 2) atom indices into a's and b's arrays, one row
per C-alpha pair in pairing order."""

ChainAlignment = namedtuple("ChainAlignment", "chain_a chain_b score row_a marks row_b")
ChainAlignment.__doc__ = """The global alignment of one chain of a with one chain of b.

chain_a, chain_b: the chain identifiers; score: the alignment's score
(BLOSUM62 less the gap costs); row_a, marks, row_b: the three lines of the
alignment, with '-' for a gap and marks '|' identical, ':' a positive
BLOSUM62 score, '.' another pair, ' ' a gap."""

_FIT_DEFAULTS = {"cycles": 5, "cutoff": 2.0, "tm_norm": "b", "gap_open": 10, "gap_extend": 1}


class StructureFit:
    """A superposition of the C-alphas of a onto those of b with outlier rejection and scores.

    The numbers are those that ``protkit superpose A B`` prints with the same
    options (``--align``, ``--cycles``, ``--cutoff``, ``--tm-norm``,
    ``--gap-open``, ``--gap-extend``; the pairs as ``--format csv`` gives them).

    pairing: 'alignment' or 'number'.
    rotation (3, 3), centre_a, centre_b (3,): the final fit, b ~ rotation @
    (a - centre_a) + centre_b; ``protkit.transform(a.coords, fit.rotation,
    fit.centre_a, fit.centre_b)`` moves a onto b.
    rmsd_all: the RMSD of all pairs after the first fit; rmsd: that of the kept
    pairs after the last fit; nkept: the pairs kept; cycles: the rejection cycles
    that dropped pairs; cutoff: the distance beyond which pairs were dropped.
    tm_score, gdt_ts, gdt_ha: the scores of the final superposition over all
    pairs (fractions from 0 to 1), normalised by the tm_norm_length C-alphas
    of b's paired chains (of a's when tm_norm is 'a').
    pairs: (m, 2) int64 atom indices into a's and b's arrays, one row per pair;
    kept: (m,) bool, the pairs of the final fit; distances: (m,) float64, each
    pair's distance in angstrom after the fit.
    identical: with alignment, the pairs of the same residue type (else None);
    alignments: with alignment, one :class:`ChainAlignment` per pair of chains
    (else empty).
    """

    def __init__(self, fields):
        self.pairing = fields["pairing"]
        self.rotation = fields["rotation"]
        self.centre_a = fields["centre_a"]
        self.centre_b = fields["centre_b"]
        self.rmsd_all = fields["rmsd_all"]
        self.rmsd = fields["rmsd"]
        self.nkept = fields["nkept"]
        self.cycles = fields["cycles"]
        self.cutoff = fields["cutoff"]
        self.tm_score = fields["tm_score"]
        self.tm_norm = fields["tm_norm"]
        self.tm_norm_length = fields["tm_norm_length"]
        self.gdt_ts = fields["gdt_ts"]
        self.gdt_ha = fields["gdt_ha"]
        self.pairs = fields["pairs"]
        self.kept = fields["kept"]
        self.distances = fields["distances"]
        self.identical = fields["identical"]
        self.alignments = [ChainAlignment(*a) for a in fields["alignments"]]

    def __repr__(self):
        return "<protkit.StructureFit by %s: %d pairs, %d kept, RMSD %.3f, TM-score %.4f>" % (
            self.pairing,
            len(self.pairs),
            self.nkept,
            self.rmsd,
            self.tm_score,
        )


def superpose_structures(
    a,
    b,
    chain_a=None,
    chain_b=None,
    weights=None,
    *,
    align=False,
    cycles=None,
    cutoff=None,
    tm_norm=None,
    gap_open=None,
    gap_extend=None,
):
    """Superposes the C-alpha atoms of structure a onto those of b.

    Without the keyword options it pairs them as protkit superpose does: the
    first model of each structure (the chains whose model number is that of
    the first chain); its chains by identifier in the order in which they
    first appear, all pieces of one identifier (split by TER records, or
    coming back later in the model) being one chain, and only the one with
    identifier chain_a / chain_b when given; the k-th chain of a with the
    k-th of b; within them the n-th C-alpha with some residue number and
    insertion code with the n-th of b with those (a calcium ion named CA is
    no C-alpha). It fits them once. weights: one per pair, in pairing order
    (default 1 each). Returns a :class:`Superposition`.

    With align=True, or any of cycles, cutoff, tm_norm, gap_open, gap_extend,
    this is ``protkit superpose A B`` with those options and returns a
    :class:`StructureFit`: the chains (of every model, only those with
    identifier chain_a / chain_b when given) pair in file order; within two
    paired chains the C-alphas pair by residue number and insertion code or,
    with align=True, as a global alignment of the two chains' sequences pairs
    them (BLOSUM62, a gap of k residues costing gap_open + (k - 1) gap_extend,
    default 10 and 1). After the fit, up to cycles times (default 5) the
    pairs farther apart than cutoff angstrom (default 2.0) are dropped and the
    rest fitted again. TM-score and GDT are normalised by the C-alphas of b's
    paired chains, or of a's with tm_norm='a' (default 'b'). weights are not
    taken with these options.

    Raises ValueError when no C-alpha pairs up, when the pairs lie in a plane
    or on a line, or for an option out of range.
    """
    given = {"cycles": cycles, "cutoff": cutoff, "tm_norm": tm_norm, "gap_open": gap_open, "gap_extend": gap_extend}
    if not align and all(value is None for value in given.values()):
        return Superposition(*_protkit._superpose_structures(a, b, chain_a, chain_b, weights))
    if weights is not None:
        raise ValueError("weights are taken only with the default pairing and fit, not with align, cycles, cutoff, "
                         "tm_norm, gap_open or gap_extend")
    options = {key: _FIT_DEFAULTS[key] if value is None else value for key, value in given.items()}
    return StructureFit(_protkit._superpose_fit(a, b, chain_a, chain_b, bool(align), **options))


class ModelFit:
    """The models of an ensemble fitted onto the first model or onto their mean.

    The numbers are those of ``protkit superpose ENSEMBLE --models`` (with
    ``--to-mean``, ``--chain-a``): the RMSD of each model as it prints them,
    the RMSF of each C-alpha as ``--rmsf`` writes them, and ``coords`` as
    ``--out`` writes the superposed ensemble.

    nmodels: the models found (each model's chains follow the model before's,
    chains_per_model of them); reference: 'first' or 'mean'; iterations: the
    rounds of fitting onto the mean (0 onto the first model); converged: False
    when the mean did not come to rest (to 1e-4 angstrom) in 1000 rounds.
    The n points are the C-alphas of model 1 whose chain, residue number and
    insertion code every model has (left_out of model 1's C-alphas are not):
    atoms (nmodels, n) int64, each model's C-alpha atom indices into the
    structure's arrays (row 0 names the residues: ``s.resnums[fit.atoms[0]]``);
    calphas (nmodels, n, 3): the fitted C-alpha coordinates; mean (n, 3):
    their mean; rmsd (nmodels,): each fitted model's RMSD from the reference;
    rmsf (n,): the RMSF of each C-alpha about the mean, in angstrom.
    rotation (nmodels, 3, 3), centre_model, centre_reference (nmodels, 3): how
    each model moved, reference ~ rotation[m] @ (x - centre_model[m]) +
    centre_reference[m].
    coords (natoms, 3) float32: every atom of the structure, each model moved
    by its fit (``s.coords = fit.coords`` before ``s.write`` writes the
    superposed ensemble).
    """

    def __init__(self, fields):
        for key in (
            "nmodels",
            "chains_per_model",
            "left_out",
            "reference",
            "iterations",
            "converged",
            "atoms",
            "calphas",
            "mean",
            "rmsd",
            "rmsf",
            "rotation",
            "centre_model",
            "centre_reference",
            "coords",
        ):
            setattr(self, key, fields[key])

    def __repr__(self):
        return "<protkit.ModelFit onto the %s: %d models, %d C-alphas, largest RMSF %.3f>" % (
            "mean" if self.reference == "mean" else "first model",
            self.nmodels,
            len(self.rmsf),
            max(self.rmsf),
        )


def superpose_models(structure, to_mean=False, chain=None):
    """Fits every model of an ensemble onto the first, or with to_mean=True onto their mean.

    The models are found as ``protkit superpose ENSEMBLE --models`` finds
    them: the reader gives each model chains of its own, so a model is the
    shortest run of chain identifiers that repeats through all the chains.
    The C-alphas fitted are those of model 1 (only of the chains with
    identifier chain when given) whose chain, residue number and insertion
    code every model has. With to_mean, every model is fitted onto the mean
    of the fitted models again and again until no point of the mean moves by
    1e-4 angstrom or more. The structure is not changed.

    Returns a :class:`ModelFit`. Raises ValueError when the models share no
    C-alpha, or when they lie in a plane or on a line.
    """
    return ModelFit(_protkit._superpose_models(structure, chain, bool(to_mean)))
