"""Structures from memory: read of text, bytes and file objects,
Structure.from_arrays, from_gemmi, from_mdanalysis, and pickling.

Every way in goes through the same reader as a file: the text (or the
arrays, written as an mmCIF atom table) is handed to it from a temporary
file of its own, so the checks and the rules (chains, residues, models,
elements) are those of protkit.read. Messages name the text ("<text>",
"<bytes>", the file object's name, "<arrays>") rather than that file.
"""

import io
import os
import tempfile

import numpy as np

from . import _protkit

_READ_OPTIONS = ("atoms", "altlocs", "amino_acids_only", "hetatm", "water", "unreadable", "models")


def _is_content(source):
    """Text or bytes that hold a structure rather than name a file: a line
    break, or the gzip magic for bytes."""
    if isinstance(source, str):
        return "\n" in source
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        return data[:2] == b"\x1f\x8b" or b"\n" in data
    return False


def _read_bytes(data, label, **options):
    handle, path = tempfile.mkstemp(prefix="protkit-", suffix=".struct")
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        try:
            return _protkit._read(path, label=label, **options)
        except ValueError as e:
            raise ValueError(str(e).replace(path, label)) from None
    finally:
        os.unlink(path)


def read(
    path,
    *,
    atoms="all",
    altlocs="first",
    amino_acids_only=False,
    hetatm=False,
    water=False,
    unreadable="raise",
    models="all",
):
    """Reads a structure: PDB or mmCIF, gzip-compressed or not, from a file,
    text, bytes or a binary file object.

    path: a path (str, bytes or os.PathLike); a str holding the text of a
    structure (it holds a line break); bytes holding a file's content (a
    line break, or gzip data); or a file object open for reading (binary or
    text). The format is found from the content, as for files.
    atoms: 'all', or 'ca' for the C-alpha atoms only.
    altlocs: 'first' keeps the atoms without alternate location and those of
    'A'; 'all' keeps every alternate location.
    amino_acids_only: leave out residues without a one-letter code.
    hetatm: HETATM records too (ligands, ions; each atom's residue name and
    element kept). water: with hetatm, the waters among them too.
    unreadable: what an atom whose x, y or z is blank or no number does:
    'raise' fails the read with ValueError naming the file and the line;
    'nan' puts NaN there, and sasa, write and the other uses refuse the
    structure until that atom has coordinates again.
    models: 'all' keeps every model (Chain.model tells which), 'first' the
    first only.

    Returns a Structure. Raises FileNotFoundError and the other OSError
    kinds for a file that cannot be read, ValueError (with the file or the
    text, the line and the reason) for text that is no structure or holds
    no atom records ("FILE: no atom records"), TypeError for a source of
    another type, MemoryError when memory runs out.
    """
    source = path
    options = dict(atoms=atoms, altlocs=altlocs, amino_acids_only=amino_acids_only, hetatm=hetatm,
                   water=water, unreadable=unreadable, models=models)
    if _is_content(source):
        if isinstance(source, str):
            return _read_bytes(source.encode("utf-8", "surrogateescape"), "<text>", **options)
        return _read_bytes(bytes(source), "<bytes>", **options)
    if hasattr(source, "read"):
        data = source.read()
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogateescape")
        if not isinstance(data, bytes):
            raise TypeError("the file object's read() must give bytes or str, not %s" % type(data).__name__)
        name = getattr(source, "name", None)
        label = name if isinstance(name, str) else "<%s>" % type(source).__name__
        return _read_bytes(data, label, **options)
    if not isinstance(source, (str, bytes, os.PathLike)):
        raise TypeError("read takes a path, text, bytes or a binary file object, not %s" % type(source).__name__)
    return _protkit._read(source, **options)


def _cif_value(text):
    """A value as an mmCIF table takes it: bare, or quoted when it must be."""
    if text == "":
        return "."
    if (any(c.isspace() for c in text) or text[0] in "_#$'\"[];" or text in (".", "?")
            or text.lower().startswith(("data_", "save_", "loop_", "global_", "stop_"))):
        if '"' not in text:
            return '"%s"' % text
        if "'" not in text:
            return "'%s'" % text
        raise ValueError("a name may not hold both quote kinds: %r" % text)
    return text


def _texts(values, name, n, width=None, default=None):
    if values is None:
        if default is None:
            raise ValueError("%s is needed" % name)
        return [default] * n
    out = [str(v) for v in (values.tolist() if hasattr(values, "tolist") else list(values))]
    if len(out) != n:
        raise ValueError("%s must have %d entries (one per atom), not %d" % (name, n, len(out)))
    for v in out:
        if width is not None and len(v.strip()) > width:
            raise ValueError("%s holds at most %d characters, not %r" % (name, width, v))
        if any(c in "\r\n" for c in v) or any(ord(c) < 32 or ord(c) > 126 for c in v):
            raise ValueError("%s may hold printable ASCII characters only, not %r" % (name, v))
    return [v.strip() for v in out]


def _numbers(values, name, n, kind, default):
    if values is None:
        return np.full(n, default, dtype=kind)
    a = np.asarray(values)
    if a.shape != (n,):
        raise ValueError("%s must have the shape (%d,), not %s" % (name, n, a.shape))
    if kind is np.int64:
        if a.dtype.kind not in "iub":
            raise TypeError("%s must hold whole numbers, not %s" % (name, a.dtype))
        return a.astype(np.int64)
    if a.dtype.kind not in "iuf":
        raise TypeError("%s must hold numbers, not %s" % (name, a.dtype))
    a = a.astype(np.float64)
    if not np.isfinite(a).all():
        raise ValueError("%s holds values that are not finite numbers" % name)
    return a


def from_arrays(names, resnames, resnums, chains, coords, elements=None, icodes=None, altlocs=None,
                hetatm=None, occupancy=None, b_factor=None, segments=None, models=None):
    """A Structure from per-atom arrays (each checked and copied).

    names (atom names, at most 4 characters), resnames (at most 7),
    resnums (whole numbers), chains (chain names, at most 4 characters; a
    chain begins wherever the name or the model changes), coords ((n, 3)
    angstrom, finite), and optionally elements ('C', 'FE'; else guessed
    from the name as the files' readers guess), icodes and altlocs (one
    character or ''), hetatm (true for HETATM atoms), occupancy (default 1),
    b_factor (default 0), segments (segment ids, checked; a segment that
    changes within a chain name does not start a chain), models (model
    numbers from 1, each model's atoms together; default 1).

    The atoms are kept in the order given, hydrogens, waters and every
    alternate location included. Raises ValueError for arrays of the wrong
    length or content, TypeError for arrays of the wrong type.
    """
    xyz = np.asarray(coords)
    if xyz.dtype.kind not in "iuf":
        raise TypeError("coords must hold numbers, not %s" % xyz.dtype)
    if xyz.ndim != 2 or xyz.shape[1] != 3:
        raise ValueError("coords must have the shape (n, 3), not %s" % (xyz.shape,))
    n = xyz.shape[0]
    if n == 0:
        raise ValueError("<arrays>: no atom records")
    xyz32 = xyz.astype(np.float32)
    bad = np.flatnonzero(~np.isfinite(xyz32).all(axis=1))
    if bad.size:
        raise ValueError("atom %d of the arrays has a coordinate that is not a finite number" % (bad[0] + 1))
    names = _texts(names, "names", n, 4)
    resnames = _texts(resnames, "resnames", n, 7)
    chain_names = _texts(chains, "chains", n, 4)
    elements = _texts(elements, "elements", n, 2, default="")
    icodes = _texts(icodes, "icodes", n, 1, default="")
    alts = _texts(altlocs, "altlocs", n, 1, default="")
    _texts(segments, "segments", n, 8, default="")
    resnums = _numbers(resnums, "resnums", n, np.int64, 0)
    het = _numbers(hetatm, "hetatm", n, np.int64, 0)
    occ = _numbers(occupancy, "occupancy", n, np.float64, 1.0)
    bf = _numbers(b_factor, "b_factor", n, np.float64, 0.0)
    model = _numbers(models, "models", n, np.int64, 1)
    for name, value in (("names", names), ("resnames", resnames)):
        for k, v in enumerate(value):
            if v == "":
                raise ValueError("%s: atom %d has none" % (name, k + 1))
    if (model < 1).any():
        raise ValueError("model numbers are at least 1")
    changes = model[np.flatnonzero(np.diff(model)) + 1]
    if len(set(changes.tolist()) | {int(model[0])}) != len(changes) + 1:
        raise ValueError("models: each model's atoms must stand together")
    if (np.abs(resnums) > 99999999).any():
        raise ValueError("resnums must lie within +-99999999")
    out = io.StringIO()
    out.write("data_arrays\nloop_\n")
    for column in ("group_PDB", "id", "type_symbol", "label_atom_id", "label_alt_id", "label_comp_id",
                   "label_asym_id", "label_seq_id", "pdbx_PDB_ins_code", "Cartn_x", "Cartn_y", "Cartn_z",
                   "occupancy", "B_iso_or_equiv", "auth_seq_id", "auth_comp_id", "auth_asym_id",
                   "auth_atom_id", "pdbx_PDB_model_num"):
        out.write("_atom_site.%s\n" % column)
    for k in range(n):
        chain = chain_names[k] if chain_names[k] != "" else "."
        out.write("%s %d %s %s %s %s %s %d %s 0 0 0 %r %r %d %s %s %s %d\n" % (
            "HETATM" if het[k] else "ATOM", k + 1, _cif_value(elements[k]) if elements[k] else "?",
            _cif_value(names[k]), _cif_value(alts[k]), _cif_value(resnames[k]), _cif_value(chain),
            resnums[k], _cif_value(icodes[k]) if icodes[k] else "?", float(occ[k]), float(bf[k]),
            resnums[k], _cif_value(resnames[k]), _cif_value(chain), _cif_value(names[k]), model[k]))
    s = _read_bytes(out.getvalue().encode("ascii"), "<arrays>", altlocs="all", hetatm=True, water=True)
    if len(s) != n:
        raise ValueError("<arrays>: %d atoms given, %d taken" % (n, len(s)))
    s.coords = xyz32
    return s


def from_gemmi(structure_or_model):
    """A Structure from a gemmi Structure (every model) or Model, atom by
    atom in gemmi's order; needs gemmi (python3-gemmi)."""
    import gemmi

    if isinstance(structure_or_model, gemmi.Structure):
        models = list(structure_or_model)
    elif isinstance(structure_or_model, gemmi.Model):
        models = [structure_or_model]
    else:
        raise TypeError("from_gemmi takes a gemmi.Structure or gemmi.Model, not %s"
                        % type(structure_or_model).__name__)
    cols = {k: [] for k in ("names", "resnames", "resnums", "chains", "elements", "icodes", "altlocs",
                            "hetatm", "occupancy", "b_factor", "models", "coords")}
    for number, model in enumerate(models, start=1):
        for chain in model:
            for residue in chain:
                for atom in residue:
                    cols["names"].append(atom.name)
                    cols["resnames"].append(residue.name)
                    cols["resnums"].append(residue.seqid.num)
                    cols["icodes"].append(residue.seqid.icode.strip())
                    cols["chains"].append(chain.name)
                    cols["elements"].append(atom.element.name.upper() if atom.element.name != "X" else "")
                    cols["altlocs"].append(atom.altloc.strip("\0 ") if atom.altloc != "\0" else "")
                    cols["hetatm"].append(residue.het_flag == "H")
                    cols["occupancy"].append(atom.occ)
                    cols["b_factor"].append(atom.b_iso)
                    cols["models"].append(number)
                    cols["coords"].append((atom.pos.x, atom.pos.y, atom.pos.z))
    coords = np.array(cols.pop("coords"), dtype=np.float64).reshape(-1, 3)
    return from_arrays(coords=coords, **cols)


def from_mdanalysis(atomgroup):
    """A Structure from an MDAnalysis AtomGroup (or Universe: all its
    atoms) at its current frame, every atom in the group's order, waters
    included; the segment ids are checked and the chain names are the
    chainIDs where the topology has them, else the segment ids. Needs
    MDAnalysis (python3-mdanalysis)."""
    import MDAnalysis

    if isinstance(atomgroup, MDAnalysis.Universe):
        atomgroup = atomgroup.atoms
    if not isinstance(atomgroup, MDAnalysis.AtomGroup):
        raise TypeError("from_mdanalysis takes an MDAnalysis AtomGroup or Universe, not %s"
                        % type(atomgroup).__name__)
    n = len(atomgroup)

    def attr(name, default=None):
        try:
            return getattr(atomgroup, name)
        except (AttributeError, MDAnalysis.exceptions.NoDataError):
            return default

    segments = attr("segids")
    chains = attr("chainIDs")
    if chains is None or all(str(c).strip() == "" for c in chains):
        chains = segments if segments is not None else ["A"] * n
    elements = attr("elements")
    if elements is not None:
        elements = [str(e).upper() if len(str(e)) <= 2 else "" for e in elements]
    icodes = attr("icodes")
    altlocs = attr("altLocs")
    records = attr("record_types")
    hetatm = None if records is None else [r == "HETATM" for r in records]
    return from_arrays(names=atomgroup.names, resnames=atomgroup.resnames, resnums=atomgroup.resids,
                       chains=chains, coords=atomgroup.positions, elements=elements, icodes=icodes,
                       altlocs=altlocs, hetatm=hetatm, occupancy=attr("occupancies"),
                       b_factor=attr("tempfactors"), segments=segments)


def _restore(content, label, coords):
    s = _read_bytes(content, label, altlocs="all", hetatm=True, water=True)
    s.coords = coords
    return s


def _reduce(s):
    """Pickling: the structure written as mmCIF, and its coordinates as they
    are (the file's three decimals would round them)."""
    handle, path = tempfile.mkstemp(prefix="protkit-", suffix=".cif")
    os.close(handle)
    try:
        s.write(path)
        with open(path, "rb") as f:
            content = f.read()
    finally:
        os.unlink(path)
    return (_restore, (content, s.path, s.coords.copy()))


def _copy(s):
    f, args = _reduce(s)[:2]
    return f(*args)


_protkit.Structure.from_arrays = staticmethod(from_arrays)
_protkit.Structure.__reduce__ = _reduce
_protkit.Structure.__copy__ = _copy
_protkit.Structure.__deepcopy__ = lambda s, memo: _copy(s)
