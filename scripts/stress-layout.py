#!/usr/bin/env python3
"""Writes a large layout for stress runs of the graph construction or of the reader.

    stress-layout.py chain N FILE   N wires in one row, each in conflict with the one before
                                    and the one after it: one component, a path of N wires
    stress-layout.py grid N FILE    about N wires on a square grid, each in conflict with its
                                    neighbours on all sides, diagonals included
    stress-layout.py staircase N FILE   one wire: a staircase polygon of N steps, 2 N + 2 vertices
    stress-layout.py tiny N FILE    about N squares of side 2 on a square grid of pitch 4: a dense
                                    cluster of conflicting wires, the pairs growing with N squared
    stress-layout.py pile N FILE    N copies of one 60 x 60 square at the same place
    stress-layout.py wirepile N FILE    N copies of one 2000 x 40 wire at the same place

Wires are 60 x 60 squares 60 apart, closer than the default same-mask spacing of 120, while
wires two steps apart are 180 apart and do not conflict. Staircase steps are 60 wide and high.
"""

import math
import sys

SIZE = 60
PITCH = 120


def rectangle(x, y, width, height):
    return (f"BOUNDARY\nLAYER: 1\nDATATYPE: 0\n"
            f"XY: {x}: {y}, {x + width}: {y}, {x + width}: {y + height}, {x}: {y + height}, {x}: {y}\nENDEL\n")


def square(x, y):
    return rectangle(x, y, SIZE, SIZE)


def staircase(steps):
    points = [(0, 0)]
    for i in range(steps, 0, -1):
        points += [(i * SIZE, (steps - i) * SIZE), (i * SIZE, (steps - i + 1) * SIZE)]
    points += [(0, steps * SIZE), (0, 0)]
    xy = ", ".join(f"{x}: {y}" for x, y in points)
    return f"BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: {xy}\nENDEL\n"


def elements(kind, count):
    if kind == "staircase":
        return [staircase(count)]
    if kind == "tiny":
        side = math.isqrt(count)
        return (rectangle(4 * i, 4 * j, 2, 2) for j in range(side) for i in range(side))
    if kind == "pile":
        return (square(0, 0) for _ in range(count))
    if kind == "wirepile":
        return (rectangle(0, 0, 2000, 40) for _ in range(count))
    return (square(x, y) for x, y in positions(kind, count))


def positions(kind, count):
    if kind == "chain":
        return ((i * PITCH, 0) for i in range(count))
    side = math.isqrt(count)
    return ((i * PITCH, j * PITCH) for j in range(side) for i in range(side))


def main(argv):
    if len(argv) != 4 or argv[1] not in ("chain", "grid", "staircase", "tiny", "pile", "wirepile") or not argv[2].isdigit():
        sys.stderr.write(__doc__)
        return 2
    with open(argv[3], "w") as out:
        out.write("HEADER 5\nBGNLIB\nLIBNAME stress\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n")
        out.writelines(elements(argv[1], int(argv[2])))
        out.write("ENDSTR\nENDLIB\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
