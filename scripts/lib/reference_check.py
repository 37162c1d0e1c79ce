"""Checks that the built manual's references are whole, for scripts/docs.

    reference_check.py BUILD HTML_DIR

Fails (exit 1, naming what is missing) unless the C reference documents
every function and variable the shared libraries in BUILD/lib export, the
Python reference every name of protkit.__all__ (the module of
BUILD/python), and the command-line reference every subcommand that
BUILD/bin/protkit --help lists.
"""
import re
import subprocess
import sys
from pathlib import Path


def main(build, site):
    build, site = Path(build), Path(site)
    faults = []

    libraries = sorted((build / "lib").glob("libprotkit_*.so"))
    if not libraries:
        faults.append(f"no shared library libprotkit_*.so in {build / 'lib'}")
    exported = set()
    for library in libraries:
        symbols = subprocess.run(["nm", "-D", "--defined-only", str(library)],
                                 check=True, capture_output=True, text=True).stdout
        exported |= {f[2] for f in (line.split() for line in symbols.splitlines())
                     if len(f) == 3 and f[1] in "TDBR"}
    documented = set()
    for page in (site / "_generated" / "c").glob("*.html"):
        documented |= set(re.findall(r'id="c\.([A-Za-z_0-9]+)"', page.read_text()))
    for name in sorted(exported - documented):
        faults.append(f"the C reference lacks {name}")

    names = subprocess.run([sys.executable, "-c", "import protkit; print(*protkit.__all__)"],
                           check=True, capture_output=True, text=True,
                           env={"PYTHONPATH": str(build / "python")}).stdout.split()
    python_page = (site / "reference" / "python.html").read_text()
    for name in names:
        if f'id="protkit.{name}"' not in python_page:
            faults.append(f"the Python reference lacks protkit.{name}")

    help_text = subprocess.run([str(build / "bin" / "protkit"), "--help"],
                               check=True, capture_output=True, text=True).stdout
    table = help_text.split("\nSubcommands:\n", 1)[-1]
    for name in re.findall(r"^  ([a-z][a-z0-9-]*)  ", table, re.M):
        if not (site / "_generated" / "cli" / f"protkit-{name}.html").is_file():
            faults.append(f"the command-line reference lacks protkit {name}")

    for fault in faults:
        print(f"docs: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
