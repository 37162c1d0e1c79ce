"""The peer programs the comparison scripts run against, from Debian packages,
and the one way they time a piece of work.

A comparison imports its peers in-process. When one is missing it is
installed with apt-get if the script runs as root; otherwise the exact
command is printed and the comparison is skipped, so scripts/bench still
goes on with the rest.
"""
import importlib
import os
import shutil
import subprocess
import timeit


def _importable(modules):
    try:
        for name in modules:
            importlib.import_module(name)
    except ImportError:
        return False
    return True


def ensure(script, packages, modules):
    """True when every module of `modules` imports, after installing the
    Debian `packages` when needed and run as root. Otherwise prints, for the
    comparison named `script`, the command that installs them and returns
    False."""
    if _importable(modules):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        subprocess.run(["apt-get", "install", "-y"] + packages, check=True,
                       stdout=subprocess.DEVNULL)
        # Modules installed while this process runs are found only after the
        # import system forgets what it looked up before.
        importlib.invalidate_caches()
        if _importable(modules):
            return True
    print("%s: needs the peers; install them with:\n"
          "  apt-get install -y %s" % (script, " ".join(packages)))
    return False


def best_of(work, repeats, number=1):
    """The shortest time of one call of `work`, in seconds: `repeats` rounds
    of `number` calls each, so that very short work is timed over many."""
    return min(timeit.repeat(work, number=number, repeat=repeats)) / number
