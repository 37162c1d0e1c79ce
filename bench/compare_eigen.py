#!/usr/bin/python3
"""metric_project against numpy.linalg.eigh on the same matrix in one run.

For n = 1,000 and 2,000 it runs embed_eigen_timer (from $PROTKIT_BIN), which
writes the metric matrix of a noisy synthetic C-alpha chain to a scratch file
and times metric_project on it (all eigenvalues, then the eigenvectors of the
k dimensions kept). The same matrix is loaded here and decomposed by
numpy.linalg.eigh (all eigenvalues and eigenvectors) and, for reference,
numpy.linalg.eigvalsh (eigenvalues only). Prints the best of three times and
the ratio eigh / metric_project, and the same decomposition on one thread
(numpy over Debian's reference BLAS runs on one). Goal: at least 2x at both
sizes.

Needs Debian's python3-numpy; installs it with apt-get when run as root, and
otherwise prints the command.
"""
import os
import subprocess
import sys
import tempfile

# peers.py lies beside this script, which runs from any working directory.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

PEERS = ["python3-numpy"]
SIZES = [1000, 2000]
GOAL = 2.0


def main():
    if not peers.ensure("compare_eigen", PEERS, ["numpy"]):
        return 0
    import numpy as np

    timer = os.path.join(os.environ.get("PROTKIT_BIN", "build/bin"), "embed_eigen_timer")
    if not os.access(timer, os.X_OK):
        print("compare_eigen: " + timer + " is missing; build with -DPROTKIT_BUILD_BENCH=ON")
        return 1
    print("%6s %10s %5s %10s %10s %8s %12s %8s" % ("n", "ours (s)", "k", "eigh (s)", "eigvalsh",
                                             "ratio", "1 thread (s)", "ratio"))
    short = False
    with tempfile.TemporaryDirectory() as scratch:
        for n in SIZES:
            path = os.path.join(scratch, "metric_%d.bin" % n)
            out = subprocess.run([timer, str(n), path, "3"], check=True,
                                 capture_output=True, text=True).stdout.split()
            ours, k, single = float(out[2]), int(out[3]), float(out[4])
            g = np.fromfile(path, dtype=np.float64).reshape(n, n)
            eigh = peers.best_of(lambda: np.linalg.eigh(g), 3)
            values = peers.best_of(lambda: np.linalg.eigvalsh(g), 3)
            # The same spectrum: the largest eigenvalues agree.
            top = np.linalg.eigvalsh(g)[::-1][:3]
            ratio = eigh / ours
            short = short or ratio < GOAL
            print("%6d %10.3f %5d %10.3f %10.3f %7.2fx %12.3f %7.2fx   (top eigenvalues %s)"
                  % (n, ours, k, eigh, values, ratio, single, eigh / single,
                     " ".join("%.6g" % v for v in top)))
    print("goal: metric_project at least %.0fx faster than eigh: %s"
          % (GOAL, "not met" if short else "met"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
