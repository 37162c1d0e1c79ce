#!/usr/bin/python3
"""supermac against a Kabsch superposition in numpy and Biopython's
SVDSuperimposer, on the same coordinates in one run.

For n = 10, 100, 1,000 and 10,000 point pairs (a chain-like random walk and
a rotated, shifted, jittered copy) it times bench_superpose on the pairs
(Google Benchmark, from $PROTKIT_BIN), the numpy Kabsch routine below and
Bio.SVDSuperimposer, prints the times, the speed ratios and the RMSD
differences. Goals: at least 20x numpy at n = 10, 5x at n = 10,000, and the
RMSD equal to Biopython's to 1e-9.

Needs Debian's python3-numpy and python3-biopython; installs them with
apt-get when run as root, and otherwise prints the command.
"""
import json
import os
import subprocess
import sys
import tempfile

# peers.py lies beside this script, which runs from any working directory.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

PEERS = ["python3-numpy", "python3-biopython"]


def kabsch(p, q):
    """RMSD after the best proper rotation of p onto q (unit weights)."""
    import numpy as np
    pc = p - p.mean(axis=0)
    qc = q - q.mean(axis=0)
    u, _, vt = np.linalg.svd(pc.T @ qc)
    d = np.sign(np.linalg.det(vt.T @ u.T))
    r = vt.T @ np.diag([1.0, 1.0, d]) @ u.T
    diff = pc @ r.T - qc
    return float(np.sqrt((diff * diff).sum() / len(p)))


def point_pairs(n, rng):
    import numpy as np
    x = np.cumsum(rng.normal(0.0, 2.2, size=(n, 3)), axis=0) + [10.0, -5.0, 30.0]
    c, s = np.cos(0.7), np.sin(0.7)
    rot = np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])
    y = x @ rot.T + [4.0, -2.0, 1.0] + rng.normal(0.0, 0.5, size=(n, 3))
    return x, y


def best_time(function, n):
    return peers.best_of(function, 5, number=max(1, 20000 // n))


def main():
    if not peers.ensure("compare_superpose", PEERS, ["numpy", "Bio.SVDSuperimposer"]):
        return 0
    import numpy as np
    from Bio.SVDSuperimposer import SVDSuperimposer

    program = os.path.join(os.environ.get("PROTKIT_BIN", "build/bin"), "bench_superpose")
    if not os.access(program, os.X_OK):
        print("compare_superpose: %s not found (set PROTKIT_BIN)" % program)
        return 1
    rng = np.random.default_rng(20261218)
    sizes = [10, 100, 1000, 10000]
    pairs = [point_pairs(n, rng) for n in sizes]
    with tempfile.TemporaryDirectory() as scratch:
        points = os.path.join(scratch, "points.txt")
        with open(points, "w") as out:
            for x, y in pairs:
                out.write("n %d\n" % len(x))
                for a, b in zip(x, y):
                    out.write("%r %r %r %r %r %r\n" % (*a, *b))
        report = os.path.join(scratch, "bench.json")
        run = subprocess.run([program, "--points=" + points, "--benchmark_filter=supermac",
                              "--benchmark_out=" + report, "--benchmark_out_format=json"],
                             check=True, capture_output=True, text=True)
        with open(report) as f:
            ours = {b["name"]: b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
                    for b in json.load(f)["benchmarks"]}
    our_rmsd = {int(w[1]): float(w[2]) for w in
                (line.split() for line in run.stdout.splitlines()) if w and w[0] == "rmsd"}

    print("%7s %12s %12s %12s %9s %9s %12s %12s" % (
        "n", "supermac", "numpy", "Biopython", "x numpy", "x Bio", "|d| numpy", "|d| Bio"))
    worst = 0.0
    for n, (x, y) in zip(sizes, pairs):
        sup = SVDSuperimposer()

        def bio():
            sup.set(y, x)
            sup.run()
            return sup.get_rms()

        t_numpy = best_time(lambda: kabsch(x, y), n)
        t_bio = best_time(bio, n)
        t_ours = ours["supermac/%d" % n]
        d_numpy = abs(our_rmsd[n] - kabsch(x, y))
        d_bio = abs(our_rmsd[n] - bio())
        worst = max(worst, d_bio)
        print("%7d %10.2f us %10.2f us %10.2f us %8.1fx %8.1fx %12.1e %12.1e" % (
            n, t_ours * 1e6, t_numpy * 1e6, t_bio * 1e6, t_numpy / t_ours, t_bio / t_ours,
            d_numpy, d_bio))
    print("largest RMSD difference from Biopython: %.1e (goal 1e-9): %s" % (
        worst, "met" if worst <= 1e-9 else "NOT met"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
