"""protkit.sasa and its result."""

import warnings

from . import _protkit


class SasaResult:
    """Accessible surface areas in square angstrom, one row per residue.

    Per residue (arrays of equal length, in the order protkit sasa prints
    them): ``chain``, ``resnum``, ``icode`` (``' '`` when none), ``resname``,
    ``area`` and ``relative`` (area over the largest area of the residue type
    in the table asked for, NaN where the table lacks the type; ``None``
    without a table).
    Per atom, with ``per_atom=True`` (else ``None``): ``atom_residue`` (the
    atom's row in the residue arrays), ``atom_name``, ``atom_serial``,
    ``atom_area``.
    ``total`` is the sum of the residue areas, ``chain_totals`` a dict from
    chain identifier to its sum. ``selections`` maps the name of each
    selection asked for (``select=``) to its area. ``model`` is the number
    of the model computed (``Chain.model``), ``None`` for joined models.
    """

    def __init__(self, arrays):
        self.chain = arrays["chain"]
        self.resnum = arrays["resnum"]
        self.icode = arrays["icode"]
        self.resname = arrays["resname"]
        self.area = arrays["area"]
        self.relative = arrays["relative"]
        self.relative_table = arrays["relative_table"]
        self.atom_residue = arrays.get("atom_residue")
        self.atom_name = arrays.get("atom_name")
        self.atom_serial = arrays.get("atom_serial")
        self.atom_area = arrays.get("atom_area")
        # The library sums each run of one chain and the whole in row order,
        # as protkit sasa prints them; a chain that comes back adds its runs.
        self.total = arrays["total"]
        self.selections = arrays["selections"]
        self.model = arrays.get("model")
        self.chain_totals = {}
        for chain, area in arrays["chain_runs"]:
            self.chain_totals[chain] = self.chain_totals.get(chain, 0.0) + area

    def __len__(self):
        return len(self.area)

    def __repr__(self):
        return "<protkit.SasaResult: %d residues, total %.2f>" % (len(self), self.total)

    def to_pandas(self, per_atom=False):
        """The rows as a pandas DataFrame (pandas is needed for this only).

        per_atom=False: one row per residue (chain, resnum, icode, resname,
        area, and relative with a table). per_atom=True: one row per atom
        (chain, resnum, icode, resname, atom, serial, area); the result must
        come from ``sasa(..., per_atom=True)``.
        """
        import pandas

        if not per_atom:
            columns = {
                "chain": self.chain,
                "resnum": self.resnum,
                "icode": self.icode,
                "resname": self.resname,
                "area": self.area,
            }
            if self.relative is not None:
                columns["relative"] = self.relative
            return pandas.DataFrame(columns)
        if self.atom_area is None:
            raise ValueError("no per-atom areas: compute them with sasa(..., per_atom=True)")
        row = self.atom_residue
        return pandas.DataFrame(
            {
                "chain": self.chain[row],
                "resnum": self.resnum[row],
                "icode": self.icode[row],
                "resname": self.resname[row],
                "atom": self.atom_name,
                "serial": self.atom_serial,
                "area": self.atom_area,
            }
        )


def sasa(
    structure,
    *,
    depth=3,
    probe=1.4,
    radii="element",
    per_atom=False,
    relative=None,
    chains=None,
    separate_chains=False,
    threads=1,
    hydrogens=False,
    radii_file=None,
    algorithm="sphere",
    slices=20,
    select=None,
    unknown="guess",
    model=None,
    models=None,
    join_models=False,
):
    """The solvent-accessible surface of every residue of a structure.

    Each atom's sphere, enlarged by a probe of 1.4 A (``probe``), is
    sampled on 20 x 4**depth points, as ``protkit sasa --depth`` does (the
    numbers are the same). The first model is computed; its chains together unless
    ``separate_chains``.

    depth: 0 to 10 (default 3, as protkit sasa).
    probe: the probe radius in angstrom added to every atom's radius, 0 or
    more (0 gives the van der Waals surface), as ``protkit sasa --probe``.
    With another probe than 1.4, relative areas come with a warning: the
    tables of largest areas were made with a 1.4 A probe.
    radii: 'element', 'occupancy', 'bfactor' (the columns), or the sets
    'protor', 'naccess', 'oons'.
    per_atom: also hand back every atom's area.
    relative: None, or the table of largest areas 'Ahmad', 'Miller',
    'Sander' or 'Wilke' (True means 'Wilke') for relative areas.
    chains: None for all, or chain identifiers ('AB' or ['A', 'B']); the
    other chains are left out of the computation.
    separate_chains: compute each chain alone.
    threads: threads sharing the work (the results do not change).
    hydrogens: let hydrogen and deuterium atoms take part (left out by
    default, as protkit sasa, FreeSASA and NACCESS leave them out).
    radii_file: a path to a radius table of one's own, as protkit sasa
    --radii-file reads it (FreeSASA's classifier layout: "types:" then
    TYPE RADIUS [polar|apolar], "atoms:" then RESIDUE ATOM TYPE); radii
    must then stay 'element'.
    algorithm: 'sphere' (the tessellated sphere, ``depth``) or
    'lee-richards' (Lee & Richards' slices, ``slices`` per atom, as
    ``protkit sasa --algorithm lee-richards --slices`` and FreeSASA).
    select: None, or one or more selections "NAME, EXPRESSION" in
    FreeSASA's syntax (resn, resi, chain, name, symbol, and/or/not,
    +-lists); their areas come back in ``selections``, a dict from name
    to area in the order given.
    unknown: what becomes of atoms the radius set or file does not
    classify, as ``protkit sasa --unknown``: 'guess' (their element
    radius), 'skip' (left out) or 'halt' (ValueError).
    model: None for the first model (a warning says so when the structure
    holds more, as protkit sasa does), or the number N of the model to
    compute (Chain.model; read(..., models='all') keeps them all).
    models: None, or the models to compute each alone, as ``protkit sasa
    --models``: 'all' (every model the structure holds, in order), a model
    number, or a list of them. Returns a list of :class:`SasaResult`, one
    per model in the order asked, each with its ``model`` number; a model
    the structure lacks raises ValueError. Not together with ``model``.
    join_models: compute every model together as one structure, as
    ``protkit sasa --join-models`` and FreeSASA's --join-models (chains keep
    their names); the result's ``model`` is None.

    Returns a :class:`SasaResult` (a list of them with ``models``). Raises ValueError for a bad option, a
    radius file that is no table (naming the line) or a chain the first
    model lacks; OSError when the radius file cannot be read. The work runs without the GIL.
    """
    options = dict(
        depth=depth,
        radii=radii,
        per_atom=per_atom,
        relative=relative,
        chains=chains,
        separate_chains=separate_chains,
        hydrogens=hydrogens,
        threads=threads,
        radii_file=radii_file,
        algorithm=algorithm,
        slices=slices,
        select=select,
        unknown=unknown,
        probe=probe,
    )
    if not isinstance(join_models, bool):
        raise TypeError("join_models must be True or False, not %r" % (join_models,))
    if models is None:
        return _one_model(structure, options, model=model, join_models=join_models)
    if model is not None:
        raise ValueError("give model= for one model or models= for several, not both")
    if join_models:
        raise ValueError("models= computes each model alone; join_models=True all together")
    return [_one_model(structure, options, model=n) for n in _model_list(structure, models)]


def _model_list(structure, models):
    """The model numbers that ``models`` (see sasa) asks for."""
    if isinstance(models, str):
        if models != "all":
            raise ValueError("models must be 'all', a model number or a list of them, not %r" % (models,))
        return _protkit._model_numbers(structure)
    if isinstance(models, int) and not isinstance(models, bool):
        numbers = [models]
    else:
        try:
            numbers = list(models)
        except TypeError:
            raise TypeError(
                "models must be 'all', a model number or a list of them, not %s" % type(models).__name__
            ) from None
        if not numbers:
            raise ValueError("models is empty: give 'all' or the numbers of the models")
    for n in numbers:
        if not isinstance(n, int) or isinstance(n, bool):
            raise TypeError("a model number is an int, not %r" % (n,))
    if len(set(numbers)) != len(numbers):
        raise ValueError("a model is listed twice in models: %r" % (numbers,))
    return numbers


def _one_model(structure, options, model, join_models=False):
    arrays = _protkit._sasa(structure, model=model, join_models=join_models, **options)
    if arrays["relative_table"] is not None and options["probe"] != 1.4:
        warnings.warn(
            "protkit: relative areas are relative to tables made with a 1.4 A probe", stacklevel=3
        )
    if arrays["model_note"] is not None:
        warnings.warn(arrays["model_note"], stacklevel=3)
    return SasaResult(arrays)
