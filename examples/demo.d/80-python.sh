#!/usr/bin/env bash
# The Python module: the surface, a superposition and a rebuilt main chain
# from a script, with NumPy arrays; the numbers are those of the programs.
set -euo pipefail
if [ ! -d "$PROTKIT_PYTHONPATH/protkit" ]; then
  echo "(the Python module was not built: install pybind11-dev, python3-dev and python3-numpy)"
  exit 0
fi
script='
import numpy as np
import protkit

s = protkit.read(EXAMPLES + "/1ubq.pdb")
print(s)
result = protkit.sasa(s, relative="Wilke")
print("total area %.2f; most exposed: %s %d (%.3f)" % (
    result.total, result.resname[result.relative.argmax()], result.resnum[result.relative.argmax()],
    np.nanmax(result.relative)))

a = protkit.read(EXAMPLES + "/4oz7.pdb")
fit = protkit.superpose_structures(a, a, chain_a="B", chain_b="A")
print("4oz7 chain B onto A: %d C-alpha pairs, RMSD %.6f" % (len(fit.pairs), fit.rmsd))

rebuilt = protkit.rebuild_structure(s)
print("rebuilt from the C-alphas:", rebuilt)
'
echo "\$ python3 -c 'import protkit; ...'"
EXAMPLES="$EXAMPLES" PYTHONPATH="$PROTKIT_PYTHONPATH" "$PROTKIT_PYTHON" -c "import os; EXAMPLES = os.environ['EXAMPLES']
$script"
echo "\$ protkit sasa 1ubq.pdb | tail -1; protkit superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A | head -2"
"$PROTKIT_BIN/protkit" sasa "$EXAMPLES/1ubq.pdb" | tail -n 1
# sed -n, unlike head, reads to the end: no SIGPIPE for protkit under pipefail.
"$PROTKIT_BIN/protkit" superpose "$EXAMPLES/4oz7.pdb" "$EXAMPLES/4oz7.pdb" --chain-a B --chain-b A |
  sed -n '1,2p'
