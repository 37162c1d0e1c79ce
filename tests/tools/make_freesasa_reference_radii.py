#!/usr/bin/env python3
"""Copies a PDB file from stdin to stdout with each ATOM record's occupancy
column (55-60) replaced by the radius protkit gives the atom by default, so
that `freesasa --radius-from-occupancy` computes with the same radii.

The element is guessed from the atom name as protkit does: the first letter
after any leading digits. Only ATOM records of the first model with a blank
or 'A' alternate location are kept, as protkit reads them.
"""
import sys

RADIUS = {"C": 1.70, "N": 1.55, "O": 1.52, "S": 1.80, "P": 1.80, "H": 1.10}


def element(name):
    name = name.strip().lstrip("0123456789")
    return name[:1].upper()


def main():
    for line in sys.stdin:
        line = line.rstrip("\r\n")
        if line.startswith("ENDMDL"):
            break
        if not line.startswith("ATOM") or len(line) < 54:
            continue
        if line[16] not in " A":
            continue
        radius = RADIUS.get(element(line[12:16]), 1.80)
        line = line.ljust(80)
        print(line[:54] + "%6.2f" % radius + line[60:])


if __name__ == "__main__":
    main()
