"""A rectilinear shape with holes as one "keyhole" polygon: the outline runs around the outer
boundary and, through a vertical slit of zero width, around each hole and back. The two edges
of a slit lie on one line and run in opposite directions, so they cancel: the region inside
the polygon is the shape with its holes.

Each slit runs from a point inside the lowest edge of its hole straight down to the first
boundary below, where it meets the inside of an edge. Holes are joined in increasing order
of their lowest y, so everything below a hole already belongs to the one loop being built.
A slit never ends at a vertex (that would put three vertices in a row on one line) and
touches no other edge or slit.
"""
import bisect
from collections import defaultdict, namedtuple
from itertools import islice

# A slit from top, a point inside edge hole_edge of loop hole, down to foot, a point inside
# edge foot_edge of loop foot_loop. Loop 0 is the outer boundary, loop h > 0 hole h - 1.
Slit = namedtuple("Slit", "hole hole_edge top foot_loop foot_edge foot")


def keyhole_outline(hull, holes):
    """The keyhole polygon's vertices, or None if some hole has no slit as described above.
    The hull and the holes are simple closed loops apart from each other, with opposite
    orientations (as KLayout gives them), so that the edges of each slit cancel."""
    loops = [hull] + holes
    boundary = Boundary(loops)
    slits = []
    for hole in sorted(range(1, len(loops)), key=lambda h: min(y for _, y in loops[h])):
        slit = boundary.slit_below(hole)
        if slit is None:
            return None
        slits.append(slit)
    return walk(loops, slits)


class Boundary:
    """The horizontal edges of all loops, highest first, for casting rays down."""

    def __init__(self, loops):
        self.loops = loops
        # (y, low x, high x, loop, edge) of every horizontal edge.
        self.horizontal = sorted(((a[1], min(a[0], b[0]), max(a[0], b[0]), loop, edge)
                                  for loop, points in enumerate(loops)
                                  for edge, (a, b) in enumerate(edges_of(points))
                                  if a[1] == b[1]), key=lambda h: -h[0])
        self.negated_ys = [-h[0] for h in self.horizontal]

    def slit_below(self, hole):
        """The first slit found from the inside of a lowest edge of the hole, trying points
        near the middle of each such edge first."""
        points = self.loops[hole]
        lowest = min(y for _, y in points)
        for edge, (a, b) in enumerate(edges_of(points)):
            if a[1] != lowest or b[1] != lowest:
                continue
            for x in middle_out(min(a[0], b[0]), max(a[0], b[0])):
                foot = self.foot_below(x, lowest)
                if foot is not None:
                    foot_loop, foot_edge, foot_y = foot
                    return Slit(hole, edge, (x, lowest), foot_loop, foot_edge, (x, foot_y))
        return None

    def foot_below(self, x, y):
        """(loop, edge, y) of the first horizontal edge below (x, y) on the vertical line
        through x, or None if the line meets it at a vertex.

        A slit that reaches the inside of an edge touches nothing on its way: a vertical edge
        on the line ends at a vertex of a horizontal edge that the line would meet first (the
        loops neither cross nor touch), and an earlier slit on the line starts inside the
        lowest edge of a hole joined before, below y, whose top edge the line meets first.
        Nothing of a hole not joined yet lies below its lowest y, so the edge found belongs
        to the loop being built."""
        first = bisect.bisect_right(self.negated_ys, -y)
        for edge_y, low, high, loop, edge in islice(self.horizontal, first, None):
            if low <= x <= high:
                return None if x in (low, high) else (loop, edge, edge_y)
        return None


def middle_out(low, high):
    """The integers strictly between low and high, nearest the middle first."""
    middle = (low + high) // 2
    for step in range(high - low):
        for x in (middle - step, middle + step + 1):
            if low < x < high:
                yield x


def walk(loops, slits):
    """The vertices met going around the hull, and at each slit's foot up the slit, around
    its hole (and the holes joined to that one) and down again. Iterative: holes can be
    joined one above the other to any depth."""
    feet = defaultdict(list)  # (loop, edge) -> the slits ending in that edge
    for slit in slits:
        feet[slit.foot_loop, slit.foot_edge].append(slit)
    vertices = []
    pending = [loop_steps(loops, feet, 0, -1, None)]
    while pending:
        step = next(pending[-1], None)
        if step is None:
            pending.pop()
        elif isinstance(step, Slit):
            pending.append(loop_steps(loops, feet, step.hole, step.hole_edge, step.top))
        else:
            vertices.append(step)
    return vertices


def loop_steps(loops, feet, loop, entry_edge, entry):
    """The vertices of one loop from the point entry inside edge entry_edge round to it again
    (the hull has no entry: it starts at its first vertex), and at every slit foot on its
    edges the foot, the slit and the foot again."""
    points = loops[loop]
    if entry is not None:
        yield entry
    for step in range(1, len(points) + 1):
        edge = (entry_edge + step) % len(points)
        start = points[edge]
        yield start
        for slit in sorted(feet.get((loop, edge), ()), key=lambda s: abs(s.foot[0] - start[0])):
            yield slit.foot
            yield slit
            yield slit.foot
    if entry is not None:
        yield entry


def edges_of(points):
    return zip(points, points[1:] + points[:1])
