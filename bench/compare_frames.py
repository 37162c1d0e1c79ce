#!/usr/bin/python3
"""protkit.sasa_frames against mdtraj's shrake_rupley, frame by frame.

Two trajectories: 1,000 frames of ubiquitin (1ubq, 602 atoms) and 100
frames of chains A and B of 3nig (7,105 atoms), each frame the structure
with every coordinate moved at random by about 0.3 A (the same frames for
both programs). Both compute per-atom areas with probe 1.4 A over the same
atoms (the ATOM records, no waters) and the same number of points per
sphere: 320 (protkit depth 2); and 960 points for mdtraj, which protkit's
sphere (20 x 4^depth points) cannot take, against protkit's next sphere,
1,280 points (depth 3, a third more work), and against mdtraj at 1,280 too.

Threads as equal as they can be: one thread (threads=1 against
OMP_NUM_THREADS=1), and all cores (threads=0 against mdtraj's default,
OpenMP's one thread per core). mdtraj runs in child processes, since
OpenMP takes its thread count when the library loads. The ratio printed is
mdtraj's time over protkit's (goal: 8 or more).

Needs the module (built by scripts/bench) and Debian's python3-mdtraj,
which it installs with apt-get when run as root.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.environ.get("PROTKIT_PYTHONPATH", os.path.join(HERE, "..", "build-bench", "python")))
import peers  # noqa: E402

DATA = os.path.join(HERE, "..", "tests", "data")
GOAL = 8.0


def atom_file(source, chains, folder):
    """A PDB file of the ATOM records of `chains` of `source`: the atoms
    both programs read alike."""
    path = os.path.join(folder, "%s_%s.pdb" % (os.path.basename(source).split(".")[0], chains))
    with open(source) as f, open(path, "w") as out:
        for line in f:
            if line.startswith("ATOM") and line[21] in chains:
                out.write(line)
        out.write("END\n")
    return path


def frames_of(coords, count, seed):
    import numpy as np

    rng = np.random.default_rng(seed)
    return coords[None] + rng.normal(0.0, 0.3, (count,) + coords.shape).astype(np.float32)


def mdtraj_child():
    """In a child: times shrake_rupley over the frames file; prints JSON."""
    import mdtraj
    import numpy as np

    pdb, frames_path, points = sys.argv[2], sys.argv[3], int(sys.argv[4])
    top = mdtraj.load_pdb(pdb)
    xyz = np.load(frames_path) / 10.0  # nanometres
    traj = mdtraj.Trajectory(xyz, top.topology)
    mdtraj.shrake_rupley(traj[:2], probe_radius=0.14, n_sphere_points=points)  # warm up
    start = time.perf_counter()
    areas = mdtraj.shrake_rupley(traj, probe_radius=0.14, n_sphere_points=points, mode="atom")
    took = time.perf_counter() - start
    print(json.dumps({"seconds": took, "total0": float(areas[0].sum()) * 100.0, "atoms": traj.n_atoms}))


def mdtraj_time(pdb, frames_path, points, one_thread):
    env = dict(os.environ)
    if one_thread:
        env["OMP_NUM_THREADS"] = "1"
    else:
        env.pop("OMP_NUM_THREADS", None)
    done = subprocess.run([sys.executable, __file__, "--mdtraj", pdb, frames_path, str(points)],
                          check=True, capture_output=True, text=True, env=env)
    return json.loads(done.stdout.strip().splitlines()[-1])


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--mdtraj":
        mdtraj_child()
        return 0
    try:
        import protkit
    except ImportError as e:
        print("compare_frames: the Python module is not built (%s); run scripts/bench" % e)
        return 0
    if not peers.ensure("compare_frames", ["python3-mdtraj"], ["mdtraj"]):
        return 0
    import numpy as np

    cores = os.cpu_count() or 1
    cases = [("1ubq.pdb", "A", 1000), ("3nig.pdb", "AB", 100)]
    # (mdtraj points, protkit depth, protkit points)
    spheres = [(320, 2, 320), (960, 3, 1280), (1280, 3, 1280)]
    met = True
    with tempfile.TemporaryDirectory() as folder:
        for name, chains, count in cases:
            pdb = atom_file(os.path.join(DATA, name), chains, folder)
            s = protkit.read(pdb)
            frames = frames_of(s.coords, count, seed=7)
            frames_path = os.path.join(folder, "frames.npy")
            np.save(frames_path, frames)
            print("%s chains %s: %d frames of %d atoms, per-atom areas, seconds" % (name, chains, count, len(s)))
            print("  %-8s %-12s %10s %10s %8s" % ("points", "threads", "mdtraj", "protkit", "ratio"))
            for points, depth, ours_points in spheres:
                for one_thread in (True, False):
                    theirs = mdtraj_time(pdb, frames_path, points, one_thread)
                    threads = 1 if one_thread else 0
                    protkit.sasa_frames(s, frames[:2], depth=depth, threads=threads)  # warm up
                    start = time.perf_counter()
                    got = protkit.sasa_frames(s, frames, depth=depth, threads=threads, per_atom=True)
                    ours = time.perf_counter() - start
                    assert theirs["atoms"] == len(s)
                    # Same frames, same atoms: the totals agree within a
                    # fraction of a percent (different radii and spheres).
                    assert abs(got.total[0] / theirs["total0"] - 1) < 0.05, (got.total[0], theirs["total0"])
                    ratio = theirs["seconds"] / ours
                    label = "%d/%d" % (points, ours_points)
                    print("  %-8s %-12s %10.3f %10.3f %7.1fx" % (
                        label, "1" if one_thread else "all (%d)" % cores, theirs["seconds"], ours, ratio))
                    if points != 1280:
                        met = met and ratio >= GOAL
    print("goal: sasa_frames at least %.0fx mdtraj's shrake_rupley (320 and 960 points, 1 and all threads): %s"
          % (GOAL, "met" if met else "NOT met"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
