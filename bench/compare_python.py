#!/usr/bin/python3
"""The Python module against the protkit program and gemmi, in one run.

protkit.sasa on 2btv (49,061 atoms) is timed against `protkit sasa` on the
same file (goal: within 10% of the program's time; both read the file and
compute, the program also prints), and alone; two Python threads computing
two structures at once are timed against one after the other. protkit.read
of 2btv, with the NumPy arrays built, is timed against gemmi.read_structure
(goal: faster).

Needs the module (built by scripts/bench; $PROTKIT_PYTHONPATH names the
package's folder) and Debian's python3-gemmi, which it installs with apt-get
when run as root.
"""
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.environ.get("PROTKIT_PYTHONPATH", os.path.join(HERE, "..", "build-bench", "python")))
import peers  # noqa: E402

DATA = os.path.join(HERE, "..", "tests", "data")
LARGE = os.path.join(DATA, "2btv.pdb")
DEPTH = 3


def main():
    try:
        import protkit
    except ImportError as e:
        print("compare_python: the Python module is not built (%s); install pybind11-dev, "
              "python3-dev and python3-numpy and run scripts/bench" % e)
        return 0
    exe = os.path.join(os.environ.get("PROTKIT_BIN", os.path.join(HERE, "..", "build-bench", "bin")), "protkit")
    if not peers.ensure("compare_python", ["python3-gemmi"], ["gemmi"]):
        return 0
    import gemmi

    cli = peers.best_of(lambda: subprocess.run([exe, "sasa", LARGE, "--depth", str(DEPTH), "--format", "csv"],
                                               check=True, stdout=subprocess.DEVNULL), 3)
    both = peers.best_of(lambda: protkit.sasa(protkit.read(LARGE), depth=DEPTH), 3)
    s = protkit.read(LARGE)
    alone = peers.best_of(lambda: protkit.sasa(s, depth=DEPTH), 3)
    print("surface of 2btv (%d atoms), depth %d, one thread, best of 3, seconds" % (len(s), DEPTH))
    print("  protkit sasa (program: read, compute, print)   %7.3f" % cli)
    print("  protkit.read + protkit.sasa                    %7.3f  (%+.1f%% of the program)"
          % (both, 100 * (both / cli - 1)))
    print("  protkit.sasa alone                             %7.3f" % alone)
    verdict = "met" if both <= 1.1 * cli else "NOT met"
    print("goal: protkit.sasa within 10%% of the program's time: %s" % verdict)

    other = protkit.read(LARGE)
    start = time.perf_counter()
    protkit.sasa(s, depth=DEPTH)
    protkit.sasa(other, depth=DEPTH)
    serial = time.perf_counter() - start
    threads = [threading.Thread(target=protkit.sasa, args=(x,), kwargs={"depth": DEPTH}) for x in (s, other)]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    parallel = time.perf_counter() - start
    print("two structures: one after the other %.3f s, in two Python threads %.3f s (%.2fx)"
          % (serial, parallel, serial / parallel))

    def read_with_arrays():
        t = protkit.read(LARGE)
        return t.coords, t.names, t.resnames, t.resnums, t.chain_ids, t.b_factor

    ours = peers.best_of(read_with_arrays, 10)
    ours_plain = peers.best_of(lambda: protkit.read(LARGE), 10)
    theirs = peers.best_of(lambda: gemmi.read_structure(LARGE), 10)
    print("reading 2btv.pdb (%d bytes), best of 10, milliseconds" % os.path.getsize(LARGE))
    print("  protkit.read, with coords                       %7.1f" % (ours_plain * 1e3))
    print("  protkit.read, with coords, names, resnames,     %7.1f" % (ours * 1e3))
    print("    resnums, chain_ids, b_factor")
    print("  gemmi.read_structure                            %7.1f" % (theirs * 1e3))
    print("goal: protkit.read with the arrays faster than gemmi: %.1fx, %s"
          % (theirs / ours, "met" if ours < theirs else "NOT met"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
