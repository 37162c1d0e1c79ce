#!/usr/bin/python3
"""get_pdb against gemmi's read_pdb and Biopython's PDBParser, on the same
PDB files in one run; then against gemmi's read_structure on mmCIF files
(2btv and a 147,183-atom system) that gemmi writes for the run.

For a small, a medium and the largest real file of tests/data it times our
reader through structfile_time_read (from $PROTKIT_BIN), gemmi.read_pdb and
Bio.PDB.PDBParser in-process, takes the best of several repetitions of each,
and prints the times and the speed ratios. Goal: at least 2x faster than
gemmi on the large file.

Needs Debian's python3-gemmi and python3-biopython; installs them with
apt-get when run as root, and otherwise prints the command.
"""
import os
import subprocess
import sys

# peers.py lies beside this script, which runs from any working directory.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

PEERS = ["python3-gemmi", "python3-biopython"]
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")
FILES = ["1ubq.pdb", "1a0q.pdb", "2btv.pdb"]
LARGE = "2btv.pdb"
REPS = {"protkit": 30, "gemmi": 10, "biopython": 3}


def time_protkit(exe, path):
    out = subprocess.run([exe, path, str(REPS["protkit"])], check=True,
                         capture_output=True, text=True).stdout.split()
    return float(out[0]), int(out[1])


def main():
    exe = os.path.join(os.environ.get("PROTKIT_BIN", os.path.join(HERE, "..", "build-bench", "bin")),
                       "structfile_time_read")
    if not os.access(exe, os.X_OK):
        print("compare_peers: %s not found; build with -DPROTKIT_BUILD_BENCH=ON "
              "(scripts/bench does)" % exe)
        return 1
    if not peers.ensure("compare_peers", PEERS, ["gemmi", "Bio.PDB"]):
        return 0
    import gemmi
    from Bio.PDB import PDBParser
    parser = PDBParser(QUIET=True)

    print("best of %d (protkit), %d (gemmi), %d (Biopython) reads, milliseconds"
          % (REPS["protkit"], REPS["gemmi"], REPS["biopython"]))
    print("%-10s %9s %8s %9s %9s %10s %9s %9s" % ("file", "bytes", "atoms", "protkit", "gemmi",
                                                 "Biopython", "x gemmi", "x Bio"))
    large_ratio = None
    for name in FILES:
        path = os.path.join(DATA, name)
        ours, atoms = time_protkit(exe, path)
        g = peers.best_of(lambda: gemmi.read_pdb(path), REPS["gemmi"])
        b = peers.best_of(lambda: parser.get_structure("s", path), REPS["biopython"])
        print("%-10s %9d %8d %9.2f %9.2f %10.2f %9.1f %9.1f" % (
            name, os.path.getsize(path), atoms, ours * 1e3, g * 1e3, b * 1e3, g / ours, b / ours))
        if name == LARGE:
            large_ratio = g / ours
    verdict = "met" if large_ratio >= 2.0 else "NOT met"
    print("goal: at least 2x faster than gemmi on %s: %.1fx, %s" % (LARGE, large_ratio, verdict))
    compare_mmcif(exe, gemmi)
    return 0


def hybrid36(value, width):
    """Serials and residue numbers as molecular-dynamics programs write them."""
    if value < 10 ** width:
        return str(value).rjust(width)
    step = 36 ** (width - 1)
    code = value - 10 ** width
    alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    if code >= 26 * step:
        code -= 26 * step
        alphabet = alphabet.lower()
    code += 10 * step
    text = ""
    for _ in range(width):
        text = alphabet[code % 36] + text
        code //= 36
    return text


def large_system(path):
    """Three copies of 2btv side by side, numbered on: 147,183 atoms."""
    lines = [l.rstrip("\n") for l in open(os.path.join(DATA, LARGE)) if l.startswith("ATOM  ")]
    out, serial, residue = [], 0, 0
    for copy in range(3):
        last = None
        for l in lines:
            if l[21:27] != last:
                last, residue = l[21:27], residue + 1
            serial += 1
            out.append("ATOM  %s%s%s %s%8.3f%s" % (hybrid36(serial, 5), l[11:22], hybrid36(residue, 4), l[27:30],
                                                   float(l[30:38]) + 200 * copy, l[38:]))
        out.append("TER")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\nEND\n")


def compare_mmcif(exe, gemmi):
    """get_pdb on mmCIF files written by gemmi, against gemmi's read_structure."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for name, source in (("2btv.cif", os.path.join(DATA, LARGE)), ("large.cif", None)):
            if source is None:
                source = os.path.join(tmp, "large.pdb")
                large_system(source)
            st = gemmi.read_structure(source)
            st.setup_entities()
            path = os.path.join(tmp, name)
            st.make_mmcif_document().write_file(path)
            files.append((name, path))
        print("mmCIF: best of %d (protkit), %d (gemmi read_structure) reads, milliseconds"
              % (REPS["protkit"], REPS["gemmi"]))
        print("%-10s %9s %8s %9s %9s %9s" % ("file", "bytes", "atoms", "protkit", "gemmi", "x gemmi"))
        worst = None
        for name, path in files:
            ours, atoms = time_protkit(exe, path)
            g = peers.best_of(lambda: gemmi.read_structure(path), REPS["gemmi"])
            print("%-10s %9d %8d %9.2f %9.2f %9.1f" % (name, os.path.getsize(path), atoms, ours * 1e3, g * 1e3,
                                                      g / ours))
            worst = g / ours if worst is None else min(worst, g / ours)
        print("goal: mmCIF at least 2x faster than gemmi: %.1fx at worst, %s"
              % (worst, "met" if worst >= 2.0 else "NOT met"))


if __name__ == "__main__":
    sys.exit(main())
