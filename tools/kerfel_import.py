"""kerfel-import: one layer of a layout that KLayout reads, as kerfel's text layout.

Runs inside KLayout in batch mode (started by tools/kerfel-import). The selected cell is
flattened, the shapes of the selected layer (paths and boxes included) are merged so that
every connected shape becomes one wire, and every wire is written as a simple rectilinear
polygon without three collinear vertices in a row: the only kind of polygon kerfel can cut
into rectangles. Shapes touching only at a corner stay separate wires. A wire with holes,
or one whose outline touches itself, is cut by horizontal lines into pieces that are simple;
a wire with edges that are not horizontal or vertical is skipped. Both are reported.
"""
import argparse
import bisect
import os
import shlex
import sys
from collections import defaultdict

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kerfel_tool import ArgumentParser, ToolError, run  # noqa: E402

# kerfel works in nanometres: the output is always written on a 1 nm grid.
OUTPUT_DBU_UM = 0.001
OUTPUT_UNITS_LINE = "UNITS: 0.001, 1e-09"


class Unresolvable(Exception):
    """A wire that cutting cannot turn into simple polygons."""


def parse_options(arguments):
    parser = ArgumentParser(
        prog="kerfel-import",
        description="Writes one layer of a layout (GDSII, OASIS, DXF, CIF, ...) as kerfel's "
                    "text layout: the cell flattened, the layer merged into one simple "
                    "rectilinear polygon per wire, coordinates in nanometres.")
    parser.add_argument("input", help="layout file KLayout can read")
    parser.add_argument("output", help="text layout to write (kerfel wants '.ascii' in the name)")
    parser.add_argument("-cell", help="cell to flatten (default: the only top cell)")
    parser.add_argument("-layer", type=int, default=1, help="layer to read (default 1)")
    parser.add_argument("-datatype", type=int, default=0, help="datatype to read (default 0)")
    parser.add_argument("-outlayer", type=int,
                        help="layer number to write (default: the -layer number)")
    parser.add_argument("-scale", type=positive_float, default=1.0,
                        help="factor applied to every coordinate, e.g. to bring the layer's "
                             "pitch to kerfel's spacing rule (default 1)")
    options = parser.parse_args(arguments)
    if options.outlayer is None:
        options.outlayer = options.layer
    return options


def positive_float(text):
    value = float(text)
    if not value > 0:
        raise argparse.ArgumentTypeError("must be positive: %s" % text)
    return value


def read_layout(path):
    if not os.path.isfile(path):
        raise ToolError("cannot open layout: %s" % path)
    layout = pya.Layout()
    try:
        layout.read(path)
    except RuntimeError as error:
        raise ToolError("cannot read layout %s: %s" % (path, error))
    return layout


def select_cell(layout, name):
    if name is not None:
        cell = layout.cell(name)
        if cell is None:
            raise ToolError("no cell named %s in the layout" % name)
        return cell
    tops = layout.top_cells()
    if len(tops) != 1:
        names = ", ".join(sorted(cell.name for cell in tops)) or "none"
        raise ToolError("the layout has %d top cells (%s): choose one with -cell"
                        % (len(tops), names))
    return tops[0]


def flat_layer(layout, cell, layer, datatype):
    """All shapes of layer/datatype in cell and the cells below it, in cell coordinates."""
    index = layout.find_layer(layer, datatype)
    if index is None:
        raise ToolError("layer %d/%d is not in the layout" % (layer, datatype))
    region = pya.Region(cell.begin_shapes_rec(index))
    if region.is_empty():
        raise ToolError("layer %d/%d is empty in cell %s" % (layer, datatype, cell.name))
    return region


def merged_wires(region, magnification):
    """One polygon per connected shape, on the output grid. Scaling comes first so that
    shapes brought into contact by rounding merge too."""
    if magnification != 1:
        region = region.transformed(pya.ICplxTrans(magnification, 0, False, 0, 0))
    region.min_coherence = True
    return region.merged()


def outline(polygon):
    return [(point.x, point.y) for point in polygon.each_point_hull()]


def self_contact(points):
    """A point where the outline touches itself (a repeated vertex or a vertex inside an
    edge), or None. Merged outlines never cross, so this is how they fail to be simple."""
    seen = set()
    for point in points:
        if point in seen:
            return point
        seen.add(point)
    horizontal = defaultdict(list)
    vertical = defaultdict(list)
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if y1 == y2:
            horizontal[y1].append((min(x1, x2), max(x1, x2)))
        else:
            vertical[x1].append((min(y1, y2), max(y1, y2)))
    for spans in list(horizontal.values()) + list(vertical.values()):
        spans.sort()
    for x, y in points:
        if inside_a_span(horizontal.get(y), x) or inside_a_span(vertical.get(x), y):
            return (x, y)
    return None


def inside_a_span(spans, value):
    """Whether value lies strictly inside one of the sorted (low, high) spans."""
    if not spans:
        return False
    last_starting_below = bisect.bisect_left(spans, (value,)) - 1
    return last_starting_below >= 0 and value < spans[last_starting_below][1]


def cut_at(polygon, y):
    """The parts of polygon below and above the horizontal line at y."""
    box = polygon.bbox()
    whole = pya.Region(polygon)
    whole.min_coherence = True
    below = whole & pya.Region(pya.Box(box.left, box.bottom, box.right, y))
    above = whole & pya.Region(pya.Box(box.left, y, box.right, box.top))
    return list(below.each()) + list(above.each())


def cut_line(polygon):
    """Where to cut a wire that is not simple, or None if it is. Cutting at the lowest y of a
    hole opens that hole in the part above; the median over all holes halves the work left.
    Cutting through a point of self-contact separates the two parts that meet there."""
    if polygon.holes() > 0:
        bottoms = sorted(min(p.y for p in polygon.each_point_hole(h))
                         for h in range(polygon.holes()))
        return bottoms[len(bottoms) // 2]
    contact = self_contact(outline(polygon))
    return None if contact is None else contact[1]


def simple_pieces(wire):
    """The outlines of simple polygons that together cover the rectilinear wire."""
    pieces = []
    pending = [wire]
    while pending:
        polygon = pending.pop()
        y = cut_line(polygon)
        if y is None:
            pieces.append(outline(polygon))
            continue
        parts = cut_at(polygon, y)
        if parts == [polygon]:
            raise Unresolvable()
        pending.extend(parts)
    return pieces


def turns_at_every_vertex(points):
    """At least four vertices and every edge horizontal or vertical, with horizontal and
    vertical edges alternating: no zero-length edge and no three collinear vertices in a row."""
    if len(points) < 4:
        return False
    kinds = [edge_kind(a, b) for a, b in zip(points, points[1:] + points[:1])]
    return None not in kinds and all(kinds[i] != kinds[i - 1] for i in range(len(kinds)))


def edge_kind(a, b):
    if a[1] == b[1] and a[0] != b[0]:
        return "horizontal"
    if a[0] == b[0] and a[1] != b[1]:
        return "vertical"
    return None


class Conversion:
    """The written outlines and the counts of what had to be cut or skipped."""

    def __init__(self):
        self.outlines = []
        self.cut_wires = 0
        self.cut_pieces = 0
        self.non_manhattan = 0
        self.unresolvable = 0

    def add(self, wire):
        if not wire.is_rectilinear():
            self.non_manhattan += 1
            return
        try:
            pieces = simple_pieces(wire)
        except Unresolvable:
            self.unresolvable += 1
            return
        if not all(turns_at_every_vertex(piece) for piece in pieces):
            self.unresolvable += 1
            return
        if len(pieces) > 1:
            self.cut_wires += 1
            self.cut_pieces += len(pieces)
        self.outlines.extend(pieces)


def write_text_layout(path, library, cell_name, layer, outlines):
    try:
        with open(path, "w") as out:
            out.write("HEADER 5\nBGNLIB\nLIBNAME %s\n%s\nBGNSTR\nSTRNAME %s\n"
                      % (library, OUTPUT_UNITS_LINE, cell_name))
            element_head = "BOUNDARY\nLAYER: %d\nDATATYPE: 0\nXY: " % layer
            for points in outlines:
                closed = points + points[:1]
                out.write(element_head)
                out.write(", ".join("%d: %d" % point for point in closed))
                out.write("\nENDEL\n")
            out.write("ENDSTR\nENDLIB\n")
    except OSError as error:
        raise ToolError("cannot write %s: %s" % (path, error.strerror))


def bounding_box(outlines):
    xs = [x for points in outlines for x, _ in points]
    ys = [y for points in outlines for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


def report_conversion(options, layout, cell, conversion):
    print("STAT | read %s: cell %s, layer %d/%d, database unit %g um"
          % (options.input, cell.name, options.layer, options.datatype, layout.dbu))
    if conversion.cut_wires:
        print("Warning| %d wires with holes or self-contact were cut into %d simple pieces; "
              "the pieces touch, so kerfel sees each as a wire of its own"
              % (conversion.cut_wires, conversion.cut_pieces))
    if conversion.non_manhattan:
        print("Warning| %d wires with edges that are not horizontal or vertical were skipped"
              % conversion.non_manhattan)
    if conversion.unresolvable:
        print("Warning| %d wires that could not be cut into simple polygons were skipped"
              % conversion.unresolvable)


def report_output(options, conversion):
    print("STAT | wrote %s: %d polygons on layer %d, scale %g, database unit %g um"
          % (options.output, len(conversion.outlines), options.outlayer, options.scale,
             OUTPUT_DBU_UM))
    print("STAT | bounding box = (%d, %d) - (%d, %d)" % bounding_box(conversion.outlines))
    print("STAT | decompose it with: kerfel -inlib %s -layer %d"
          % (shlex.quote(options.output), options.outlayer))


def main(arguments):
    options = parse_options(arguments)
    layout = read_layout(options.input)
    cell = select_cell(layout, options.cell)
    region = flat_layer(layout, cell, options.layer, options.datatype)
    conversion = Conversion()
    for wire in merged_wires(region, options.scale * layout.dbu / OUTPUT_DBU_UM).each():
        conversion.add(wire)
    report_conversion(options, layout, cell, conversion)
    if not conversion.outlines:
        raise ToolError("no wire of layer %d/%d could be written as a simple rectilinear "
                        "polygon" % (options.layer, options.datatype))
    library = os.path.splitext(os.path.basename(options.input))[0]
    write_text_layout(options.output, library, cell.name, options.outlayer, conversion.outlines)
    report_output(options, conversion)


run(main, globals())
