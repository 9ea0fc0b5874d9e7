"""kerfel-export: a text layout in kerfel's format as GDSII or OASIS.

Runs inside KLayout in batch mode (started by tools/kerfel-export). Every BOUNDARY and BOX
element keeps its layer and datatype (box type), every structure becomes a cell of its name,
and the UNITS line gives the database unit. The output format follows the file extension.
Optionally writes a KLayout layer-properties file for the layer map of kerfel -outlib.
"""
import math
import os
import re
import sys
from argparse import ArgumentTypeError
from collections import Counter

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kerfel_tool import ArgumentParser, ToolError, run  # noqa: E402

OUTPUT_SUFFIXES = (".gds", ".gds2", ".gds.gz", ".oas", ".oasis")
UNITS_LINE = re.compile(r"^UNITS:\s*(\S+),\s*(\S+)\s*$")
NUMBER = re.compile(r"-?\d+")
ELEMENT_KEYWORDS = ("BOUNDARY", "BOX")

# Layers and datatypes of a decomposed layout: (layer role, datatype, name, fill and frame
# colour, dither pattern index). The roles are kerfel's -layer, -cutlayer and -markerlayer.
# The colours are those of kerfel's own picture (-svg), so that both show a thing alike.
DECOMPOSITION_LAYERS = (
    ("layer", 0, "mask 0", "#2166ac", 6),
    ("layer", 1, "mask 1", "#f4a020", 10),
    ("layer", 2, "wires set aside", "#bdbdbd", 1),
    ("cutlayer", 0, "placed end-cuts", "#1a9641", 0),
    ("markerlayer", 0, "unresolved conflicts", "#e31a1c", 0),
    ("markerlayer", 1, "stitches", "#c51bd6", 0),
)


class Element:
    def __init__(self, line_number):
        self.line_number = line_number
        self.layer = None
        self.datatype = None
        self.coordinates = None
        self.polygon = None


class TextLayout:
    """The parsed file: database unit in micrometres and the elements of every structure."""

    def __init__(self):
        self.dbu = None
        self.cells = {}


def parse_options(arguments):
    parser = ArgumentParser(
        prog="kerfel-export",
        description="Writes a text layout in kerfel's format (such as kerfel -outlib writes) "
                    "as GDSII or OASIS, keeping every layer and datatype.")
    parser.add_argument("input", help="text layout")
    parser.add_argument("output", help="layout to write; the extension chooses the format: "
                                       + ", ".join(OUTPUT_SUFFIXES))
    parser.add_argument("-lyp", metavar="FILE",
                        help="also write a KLayout layer-properties file for the layer map "
                             "of a decomposed layer")
    parser.add_argument("-layer", type=int, default=1,
                        help="the decomposed layer L the -lyp file is for (default 1)")
    parser.add_argument("-cutlayer", type=int,
                        help="layer of the placed end-cuts, as given to kerfel (default L + 100)")
    parser.add_argument("-markerlayer", type=int,
                        help="layer of the markers, as given to kerfel (default L + 101)")
    parser.add_argument("-scale", type=positive_float, default=1.0,
                        help="the -scale given to kerfel-import: the result is written at the "
                             "source's size, its database unit divided by it (default 1)")
    options = parser.parse_args(arguments)
    if options.cutlayer is None:
        options.cutlayer = options.layer + 100
    if options.markerlayer is None:
        options.markerlayer = options.layer + 101
    if not options.output.lower().endswith(OUTPUT_SUFFIXES):
        raise ToolError("output %s: the name must end in one of %s"
                        % (options.output, ", ".join(OUTPUT_SUFFIXES)))
    return options


def positive_float(text):
    try:
        value = float(text)
    except ValueError:
        raise ArgumentTypeError("not a number: %s" % text)
    if not (value > 0 and math.isfinite(value)):
        raise ArgumentTypeError("must be positive: %s" % text)
    return value


def parse_text_layout(path):
    try:
        with open(path) as text:
            return parse_lines(path, text)
    except OSError as error:
        raise ToolError("cannot open file: %s (%s)" % (path, error.strerror))


def parse_lines(path, lines):
    layout = TextLayout()
    elements = None
    element = None
    for number, line in enumerate(lines, 1):
        words = line.split()
        if not words:
            continue
        keyword = words[0].rstrip(":")
        where = "%s:%d" % (path, number)
        if keyword == "UNITS":
            layout.dbu = database_unit(line, where)
        elif keyword == "STRNAME":
            elements = layout.cells.setdefault(line.strip()[len("STRNAME"):].strip() or "top", [])
        elif keyword in ELEMENT_KEYWORDS:
            if elements is None:
                raise ToolError("%s: %s before any STRNAME" % (where, keyword))
            element = Element(number)
        elif element is None:
            continue
        elif keyword == "LAYER":
            element.layer = integer_after(words, where)
        elif keyword in ("DATATYPE", "BOXTYPE"):
            element.datatype = integer_after(words, where)
        elif keyword == "XY":
            element.coordinates = [int(v) for v in NUMBER.findall(line.split(":", 1)[1])]
        elif keyword == "ENDEL":
            elements.append(finished(element, path))
            element = None
        elif element.coordinates is not None:
            element.coordinates.extend(int(v) for v in NUMBER.findall(line))
    if layout.dbu is None:
        raise ToolError("%s: no UNITS line" % path)
    return layout


def database_unit(line, where):
    """Micrometres per database unit, from the metres per database unit of the UNITS line."""
    match = UNITS_LINE.match(line.strip())
    try:
        metres = float(match.group(2)) if match else 0.0
    except ValueError:
        metres = 0.0
    if not metres > 0:
        raise ToolError("%s: expected 'UNITS: <user units>, <metres>' per database unit" % where)
    return metres * 1e6


def integer_after(words, where):
    if len(words) < 2 or not re.fullmatch(r"-?\d+", words[1]):
        raise ToolError("%s: expected '%s <number>'" % (where, words[0]))
    return int(words[1])


def finished(element, path):
    where = "%s:%d" % (path, element.line_number)
    if element.layer is None or element.datatype is None:
        raise ToolError("%s: element without LAYER or DATATYPE" % where)
    values = element.coordinates or []
    if len(values) % 2:
        raise ToolError("%s: odd number of coordinates" % where)
    points = [pya.Point(x, y) for x, y in zip(values[0::2], values[1::2])]
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    if len(points) < 3:
        raise ToolError("%s: element with fewer than three distinct points" % where)
    element.polygon = pya.Polygon(points, True)
    return element


def build_layout(text_layout, scale):
    """The text layout as a KLayout layout; a layout that kerfel-import scaled by scale is
    brought back to its source's size exactly, by a database unit scale times finer."""
    layout = pya.Layout()
    layout.dbu = text_layout.dbu / scale
    counts = Counter()
    for name, elements in text_layout.cells.items():
        cell = layout.create_cell(name)
        for element in elements:
            cell.shapes(layout.layer(element.layer, element.datatype)).insert(element.polygon)
            counts[(element.layer, element.datatype)] += 1
    return layout, counts


def write_layout(layout, path):
    try:
        layout.write(path)
    except RuntimeError as error:
        raise ToolError("cannot write %s: %s" % (path, error))


def layer_properties(layers):
    """A KLayout .lyp document naming and colouring the layers of a decomposed layer;
    layers maps each layer role to its number."""
    entries = []
    for role, datatype, name, colour, pattern in DECOMPOSITION_LAYERS:
        entries.append(
            " <properties>\n"
            "  <frame-color>%s</frame-color>\n"
            "  <fill-color>%s</fill-color>\n"
            "  <dither-pattern>I%d</dither-pattern>\n"
            "  <visible>true</visible>\n"
            "  <width>1</width>\n"
            "  <name>%s</name>\n"
            "  <source>%d/%d@1</source>\n"
            " </properties>\n" % (colour, colour, pattern, name, layers[role], datatype))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<layer-properties>\n%s</layer-properties>\n'
            % "".join(entries))


def write_layer_properties(path, layers):
    try:
        with open(path, "w") as out:
            out.write(layer_properties(layers))
    except OSError as error:
        raise ToolError("cannot write %s: %s" % (path, error.strerror))


def main(arguments):
    options = parse_options(arguments)
    layout, counts = build_layout(parse_text_layout(options.input), options.scale)
    write_layout(layout, options.output)
    print("STAT | wrote %s: %d shapes, database unit %g um"
          % (options.output, sum(counts.values()), layout.dbu))
    for (layer, datatype), count in sorted(counts.items()):
        print("STAT | layer %d/%d: %d shapes" % (layer, datatype, count))
    if options.lyp:
        layers = {role: getattr(options, role) for role in ("layer", "cutlayer", "markerlayer")}
        write_layer_properties(options.lyp, layers)
        print("STAT | wrote %s: layer properties for layers %d, %d and %d"
              % (options.lyp, options.layer, options.cutlayer, options.markerlayer))


run(main, globals())
