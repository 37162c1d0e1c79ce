#!/usr/bin/python3
"""get_pdb against gemmi's read_pdb and Biopython's PDBParser, on the same
PDB files in one run; then against gemmi's read_structure on mmCIF files
(2btv and a 147,183-atom system) that gemmi writes for the run; then put_pdb
against gemmi's write_pdb.

For two small files and every PDB file of tests/data above 1 MB it times our
reader through structfile_time_read (from $PROTKIT_BIN), gemmi.read_pdb and
Bio.PDB.PDBParser in-process, takes the best of several repetitions of each,
and prints the times and the speed ratios; then the first read of each large
file in a fresh process, ours and gemmi's. Goals: reading at least 3x
faster than gemmi on every file above 1 MB, mmCIF at least 2x, writing at
least 2x.

Writing is timed through structfile_time_write on the file that put_pdb
writes from each large file, which gemmi reads for its own write: both then
write the same atoms (no HETATM, no ANISOU records that gemmi would keep).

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
SMALL = ["1ubq.pdb", "1a0q.pdb"]
LARGE = "2btv.pdb"
BIG_FILE = 1000000  # the reading goal holds for every file above 1 MB


def big_files():
    """The PDB files of tests/data above 1 MB, largest first."""
    names = [n for n in os.listdir(DATA) if n.endswith(".pdb") and os.path.getsize(os.path.join(DATA, n)) > BIG_FILE]
    return sorted(names, key=lambda n: -os.path.getsize(os.path.join(DATA, n)))
# Best of many: the machine may be shared, and a short burst of other work
# should not decide a ratio.
REPS = {"protkit": 100, "gemmi": 30, "biopython": 3}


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
    worst = None
    big = big_files()
    for name in SMALL + big:
        path = os.path.join(DATA, name)
        ours, atoms = time_protkit(exe, path)
        g = peers.best_of(lambda: gemmi.read_pdb(path), REPS["gemmi"])
        b = peers.best_of(lambda: parser.get_structure("s", path), REPS["biopython"])
        print("%-10s %9d %8d %9.2f %9.2f %10.2f %9.1f %9.1f" % (
            name, os.path.getsize(path), atoms, ours * 1e3, g * 1e3, b * 1e3, g / ours, b / ours))
        if name in big:
            worst = g / ours if worst is None else min(worst, g / ours)
    print("goal: reading at least 3x faster than gemmi on every file above 1 MB: %.1fx at worst, %s"
          % (worst, "met" if worst >= 3.0 else "NOT met"))
    compare_first_read(exe, big)
    compare_mmcif(exe, gemmi)
    compare_writing(os.path.join(os.path.dirname(exe), "structfile_time_write"), gemmi, big)
    return 0


# A read in a fresh process, as a program that reads one file does it: the
# allocator has no memory to hand out again, so every page of the tree (and
# of gemmi's structure) is new.  Repeated reads in one process, above, reuse
# the pages of the read before.
FIRST_READ_PROCESSES = 20
GEMMI_FIRST_READ = ("import sys, time, gemmi\n"
                    "t = time.perf_counter(); gemmi.read_pdb(sys.argv[1]); print(time.perf_counter() - t)")


def first_read(command):
    best = None
    for _ in range(FIRST_READ_PROCESSES):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()
        best = float(out[0]) if best is None else min(best, float(out[0]))
    return best


def compare_first_read(exe, names):
    print("first read in a fresh process: best of %d processes, milliseconds" % FIRST_READ_PROCESSES)
    print("%-10s %9s %9s %9s" % ("file", "protkit", "gemmi", "x gemmi"))
    for name in names:
        path = os.path.join(DATA, name)
        ours = first_read([exe, path, "1"])
        g = first_read([sys.executable, "-c", GEMMI_FIRST_READ, path])
        print("%-10s %9.2f %9.2f %9.1f" % (name, ours * 1e3, g * 1e3, g / ours))


def time_protkit_write(exe, path, out):
    result = subprocess.run([exe, path, out, str(REPS["protkit"])], check=True,
                            capture_output=True, text=True).stdout.split()
    return float(result[0]), int(result[1])


def compare_writing(exe, gemmi, names):
    """put_pdb against gemmi's write_pdb on the same atoms."""
    import tempfile
    if not os.access(exe, os.X_OK):
        print("compare_peers: %s not found" % exe)
        return
    with tempfile.TemporaryDirectory() as tmp:
        print("writing: best of %d (protkit put_pdb), %d (gemmi write_pdb) writes, milliseconds"
              % (REPS["protkit"], REPS["gemmi"]))
        print("%-10s %9s %8s %9s %9s %9s" % ("file", "bytes", "atoms", "protkit", "gemmi", "x gemmi"))
        worst = None
        for name in names:
            # Our own output of the file is the input of both writers.
            source = os.path.join(tmp, "source.pdb")
            out = os.path.join(tmp, "out.pdb")
            time_protkit_write(exe, os.path.join(DATA, name), source)
            ours, atoms = time_protkit_write(exe, source, out)
            st = gemmi.read_pdb(source, max_line_length=72)  # columns 73-80 hold our stamp
            g = peers.best_of(lambda: st.write_pdb(out), REPS["gemmi"])
            print("%-10s %9d %8d %9.2f %9.2f %9.1f" % (name, os.path.getsize(out), atoms, ours * 1e3, g * 1e3,
                                                      g / ours))
            worst = g / ours if worst is None else min(worst, g / ours)
        print("goal: writing at least 2x faster than gemmi: %.1fx at worst, %s"
              % (worst, "met" if worst >= 2.0 else "NOT met"))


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
