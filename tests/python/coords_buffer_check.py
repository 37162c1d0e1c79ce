"""A coordinate array shrunk under a structure, then written and measured.

Run under valgrind (tests/python/CMakeLists.txt): a read past the end of the
shrunk buffer, which the structure must never make, fails the run.
Arguments: a structure file and a path to write to."""

import sys

import protkit

s = protkit.read(sys.argv[1])
try:
    s.coords.resize((1, 3))
except ValueError:
    # The array handed out owns no data; the structure's own one, reached
    # behind its back, can still be shrunk.
    s.coords.base.resize((1, 3), refcheck=False)
for use in (lambda: s.write(sys.argv[2]), lambda: protkit.sasa(s), lambda: protkit.superpose_models(s)):
    try:
        use()
    except ValueError:
        pass
