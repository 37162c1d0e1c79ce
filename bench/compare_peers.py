#!/usr/bin/python3
"""get_pdb against gemmi's read_pdb and Biopython's PDBParser, on the same
PDB files in one run.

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
    return 0


if __name__ == "__main__":
    sys.exit(main())
