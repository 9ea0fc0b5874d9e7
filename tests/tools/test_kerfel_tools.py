"""Tests of kerfel-import and kerfel-export. They run inside KLayout (through
tools/klayout-batch, which hands over the arguments: the test case class to run and the
path of the kerfel binary), because building fixtures and reference results needs pya."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import pya

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS_DIR = os.path.join(SOURCE_DIR, "tools")
sys.path.insert(0, TOOLS_DIR)
from kerfel_tool import command_line  # noqa: E402

ARGUMENTS = command_line(globals())
KERFEL_BINARY = ARGUMENTS[1] if len(ARGUMENTS) > 1 else None


def run_tool(name, *arguments):
    result = subprocess.run([os.path.join(TOOLS_DIR, name)] + [str(a) for a in arguments],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def parse_text_layout(path):
    """(layer, datatype, points without the closing point) of every element, and the
    metres per database unit, read the way kerfel's reader reads them."""
    elements, metres = [], None
    with open(path) as text:
        lines = [line.rstrip("\n") for line in text]
    for i, line in enumerate(lines):
        if line.startswith("UNITS: "):
            metres = float(line.split(",")[1])
        if line in ("BOUNDARY", "BOX"):
            layer = int(lines[i + 1].split(":")[1])
            datatype = int(lines[i + 2].split(":")[1])
            assert lines[i + 3].startswith("XY: ") and lines[i + 4] == "ENDEL", lines[i:i + 5]
            values = [int(v) for v in lines[i + 3][4:].replace(":", ",").split(",")]
            points = list(zip(values[0::2], values[1::2]))
            assert points[0] == points[-1], "not closed: %s" % lines[i + 3]
            elements.append((layer, datatype, points[:-1]))
    return elements, metres


def outline_faults(points):
    """What keeps a vertex list from being a rectilinear polygon that kerfel can cut into
    rectangles: simple, or a keyhole whose outline reaches holes through slits (two edges on
    one line in opposite directions over the same stretch). No three collinear vertices in a
    row, no edge touching or crossing another except at shared vertices, and a vertex used
    twice only at the two ends of a slit. Checked pairwise: the fixtures are small."""
    n = len(points)
    edges = [(points[i], points[(i + 1) % n]) for i in range(n)]
    slit_ends = {point for a, b in slit_edges(points) for point in (a, b)}
    faults = []
    if n < 4 or any(a == b for a, b in edges):
        faults.append("fewer than four vertices or a zero-length edge")
    if len(set(edges)) != n:
        faults.append("an edge repeated in the same direction")
    if any(a[0] != b[0] and a[1] != b[1] for a, b in edges):
        faults.append("edge not horizontal or vertical")
    for i in range(n):
        a, b, c = points[i - 1], points[i], points[(i + 1) % n]
        if (a[0] == b[0] == c[0]) or (a[1] == b[1] == c[1]):
            faults.append("collinear vertices at %s" % (b,))
    for point in set(points):
        uses = points.count(point)
        if uses > 2 or (uses == 2 and point not in slit_ends):
            faults.append("vertex %s used %d times" % (point, uses))
        for a, b in edges:
            if point not in (a, b) and on_segment(point, a, b):
                faults.append("vertex %s touches edge %s-%s" % (point, a, b))
    for a, b in edges:
        for c, d in edges:
            if (a[1] == b[1] and c[0] == d[0]
                    and inside(c[0], a[0], b[0]) and inside(a[1], c[1], d[1])):
                faults.append("edges %s-%s and %s-%s cross" % (a, b, c, d))
    return faults


def slit_edges(points):
    """The edges whose reverse is an edge too: each slit once, from its lower end up."""
    edges = set(zip(points, points[1:] + points[:1]))
    return sorted((a, b) for a, b in edges if (b, a) in edges and a < b)


def inside(value, end, other_end):
    return min(end, other_end) < value < max(end, other_end)


def on_segment(p, a, b):
    return (min(a[0], b[0]) <= p[0] <= max(a[0], b[0])
            and min(a[1], b[1]) <= p[1] <= max(a[1], b[1])
            and (b[0] - a[0]) * (p[1] - a[1]) == (b[1] - a[1]) * (p[0] - a[0]))


def region_of(elements):
    region = pya.Region()
    for _, _, points in elements:
        region.insert(pya.Polygon([pya.Point(x, y) for x, y in points]))
    return region


def shoelace_area(points):
    return abs(sum(x1 * y2 - x2 * y1 for (x1, y1), (x2, y2)
                   in zip(points, points[1:] + points[:1]))) // 2


def points(*coordinates):
    return [pya.Point(x, y) for x, y in coordinates]


def build_fixture(path):
    """A hierarchical layout. Layer 1/0: boxes, a polygon with jogs, a path, a cell placed
    twice (rotated and mirrored), two overlapping boxes that form one wire, two boxes that
    touch only at a corner (two wires), a ring (one hole), a polygon given with a repeated
    and a collinear vertex. Layer 3/0: a box and a triangle. Distractors on 1/1 and 2/0."""
    layout = pya.Layout()
    layout.dbu = 0.001
    top = layout.create_cell("TOP")
    child = layout.create_cell("CHILD")
    wires = layout.layer(1, 0)
    jog = points((0, 0), (300, 0), (300, 100), (200, 100), (200, 400), (0, 400))
    child.shapes(wires).insert(pya.Polygon(jog))
    child.shapes(wires).insert(pya.Box(500, 0, 600, 1000))
    top.insert(pya.CellInstArray(child.cell_index(), pya.Trans(pya.Trans.R90, 6000, 0)))
    top.insert(pya.CellInstArray(child.cell_index(), pya.Trans(pya.Trans.M45, 8000, 0)))
    shapes = top.shapes(wires)
    shapes.insert(pya.Box(0, 0, 1000, 100))
    shapes.insert(pya.Box(900, 50, 2000, 150))
    shapes.insert(pya.Box(0, 500, 400, 600))
    shapes.insert(pya.Box(400, 600, 800, 700))
    shapes.insert(pya.Polygon(points((0, 1000), (1000, 1000), (1000, 1100), (600, 1100),
                                     (600, 1300), (0, 1300))))
    shapes.insert(pya.Path(points((0, 2000), (3000, 2000), (3000, 4000)), 100))
    shapes.insert(with_holes(pya.Box(4000, 3000, 5000, 4000), pya.Box(4200, 3200, 4800, 3800)))
    shapes.insert(pya.Polygon(points((0, 5000), (0, 5000), (500, 5000), (1000, 5000),
                                     (1000, 5200), (0, 5200)), True))
    top.shapes(layout.layer(3, 0)).insert(pya.Box(0, 0, 100, 100))
    top.shapes(layout.layer(3, 0)).insert(pya.Polygon(points((1000, 0), (1500, 0), (1000, 500))))
    top.shapes(layout.layer(1, 1)).insert(pya.Box(-5000, -5000, 5000, 5000))
    top.shapes(layout.layer(2, 0)).insert(pya.Box(-5000, -5000, 5000, 5000))
    layout.create_cell("UNUSED_TOP")  # second top cell: -cell is then required
    layout.write(path)


def with_holes(outer, *holes):
    polygon = pya.Polygon(outer)
    for hole in holes:
        polygon.insert_hole(hole)
    return polygon


def write_single_layer(path, shapes):
    layout = pya.Layout()
    layout.dbu = 0.001
    cell = layout.create_cell("TOP")
    for shape in shapes:
        cell.shapes(layout.layer(1, 0)).insert(shape)
    layout.write(path)


def flat_merged_reference(path, layer, scale):
    """What KLayout itself makes of the layer: TOP flattened, scaled, merged."""
    layout = pya.Layout()
    layout.read(path)
    top = layout.cell("TOP")
    region = pya.Region(top.begin_shapes_rec(layout.find_layer(layer, 0)))
    region = region.transformed(pya.ICplxTrans(scale, 0, False, 0, 0))
    region.min_coherence = True
    return region.merged()


class ImportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.gds = os.path.join(cls.directory.name, "fixture.gds")
        build_fixture(cls.gds)

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    HOLES_JOINED = "STAT | 1 wires with holes were written as one polygon each"
    # (layer read, -scale, written polygons beyond the merged count, expected line)
    CASES = (
        (1, 1, 0, HOLES_JOINED),
        (1, 2, 0, HOLES_JOINED),
        (3, 1, -1, "Warning| 1 wires with edges that are not horizontal or vertical were "
                   "skipped: (1000, 0) - (1500, 500)"),
    )

    def test_written_polygons_cover_the_merged_layer(self):
        for layer, scale, extra, expected in self.CASES:
            with self.subTest(layer=layer, scale=scale):
                output = os.path.join(self.directory.name, "l%d_s%d.ascii" % (layer, scale))
                status, log = run_tool("kerfel-import", self.gds, output, "-cell", "TOP",
                                       "-layer", layer, "-outlayer", 7, "-scale", scale)
                self.assertEqual(status, 0, log)
                self.assertIn(expected, log)
                self.assertNotIn("were cut into", log)
                elements, metres = parse_text_layout(output)
                self.assertEqual(metres, 1e-9)
                for element_layer, datatype, outline in elements:
                    self.assertEqual((element_layer, datatype), (7, 0))
                    self.assertEqual(outline_faults(outline), [], outline)
                reference = flat_merged_reference(self.gds, layer, scale)
                written = region_of(elements)
                self.assertEqual(len(elements), reference.count() + extra)
                self.assertEqual(sum(len(slit_edges(e[2])) for e in elements),
                                 sum(p.holes() for p in reference.each()))
                self.assertEqual(sum(shoelace_area(e[2]) for e in elements),
                                 reference.rectilinear().area())
                self.assertTrue((written ^ reference.rectilinear()).is_empty())
                self.assertIn("STAT | wrote %s: %d polygons" % (output, len(elements)), log)
                self.assertIn("STAT | decompose it with: kerfel -inlib %s -layer 7" % output, log)
                self.assert_kerfel_reads(output, len(elements))

    def test_export_with_the_import_scale_lands_on_the_source(self):
        """import -scale 3, then (directly, or through kerfel -outlib with -rulescale 3) export
        -scale 3: the wires of every datatype of the layer cover exactly the source's shapes."""
        imported = os.path.join(self.directory.name, "scaled3.ascii")
        status, log = run_tool("kerfel-import", self.gds, imported, "-cell", "TOP", "-layer", 1,
                               "-scale", 3)
        self.assertEqual(status, 0, log)
        texts = [imported]
        if KERFEL_BINARY:
            decomposed = os.path.join(self.directory.name, "scaled3_decomposed.ascii")
            subprocess.run([KERFEL_BINARY, "-inlib", imported, "-outlib", decomposed, "-solver", "fast",
                            "-rulescale", "3"], cwd=self.directory.name, stdout=subprocess.DEVNULL, check=True)
            texts.append(decomposed)
        source = pya.Layout()
        source.read(self.gds)
        original = pya.Region(source.cell("TOP").begin_shapes_rec(source.find_layer(1, 0)))
        # Compared in micrometres: the two layouts have different database units.
        to_um = lambda region, dbu: region.transformed(pya.ICplxTrans(dbu * 1000, 0, False, 0, 0))
        for text in texts:
            with self.subTest(text=os.path.basename(text)):
                exported = text.replace(".ascii", "_back.gds")
                status, log = run_tool("kerfel-export", text, exported, "-scale", 3)
                self.assertEqual(status, 0, log)
                layout = pya.Layout()
                layout.read(exported)
                back = pya.Region()
                for datatype in (0, 1, 2):
                    index = layout.find_layer(1, datatype)
                    if index is not None:
                        back.insert(pya.Region(layout.top_cell().begin_shapes_rec(index)))
                self.assertFalse(back.is_empty())
                self.assertTrue((to_um(back, layout.dbu) ^ to_um(original.merged(), source.dbu)).is_empty())

    def test_coarse_database_unit_is_written_in_nanometres(self):
        layout = pya.Layout()
        layout.dbu = 0.005
        layout.create_cell("TOP").shapes(layout.layer(1, 0)).insert(pya.Box(-10, 0, 20, 4))
        source = os.path.join(self.directory.name, "coarse.oas")
        layout.write(source)
        output = os.path.join(self.directory.name, "coarse.ascii")
        status, log = run_tool("kerfel-import", source, output)
        self.assertEqual(status, 0, log)
        elements, _ = parse_text_layout(output)
        self.assertEqual(sorted(elements[0][2]), [(-50, 0), (-50, 20), (100, 0), (100, 20)])
        self.assertIn("STAT | bounding box = (-50, 0) - (100, 20)", log)

    def test_holes_are_reached_through_slits_or_the_wire_is_cut(self):
        source = os.path.join(self.directory.name, "holes.gds")
        write_single_layer(source, (
            # Two holes side by side, one above the left one (its slit ends on that hole),
            # and one whose middle lies over the right one's right edge, where a slit would
            # run along that edge and end at its corner: its slit passes next to it.
            with_holes(pya.Box(0, 0, 2000, 2000), pya.Box(200, 200, 600, 600),
                       pya.Box(800, 200, 1200, 600), pya.Box(200, 1000, 600, 1400),
                       pya.Box(1000, 1000, 1400, 1400)),
            # A hole whose lowest edge has no point strictly inside: cut into pieces.
            with_holes(pya.Box(3000, 0, 3010, 10), pya.Box(3004, 4, 3005, 6)),
            # Two holes meeting at a corner, a hole touching itself: cut into pieces.
            with_holes(pya.Box(4000, 0, 5000, 1000), pya.Box(4100, 100, 4300, 300),
                       pya.Box(4300, 300, 4500, 500)),
        ))
        output = os.path.join(self.directory.name, "holes.ascii")
        status, log = run_tool("kerfel-import", source, output, "-outlayer", 7)
        self.assertEqual(status, 0, log)
        self.assertIn("STAT | 1 wires with holes were written as one polygon each", log)
        self.assertIn("Warning| 2 wires with holes or self-contact were cut into ", log)
        elements, _ = parse_text_layout(output)
        for _, _, outline in elements:
            self.assertEqual(outline_faults(outline), [], outline)
        slits = [slit_edges(outline) for _, _, outline in elements]
        self.assertEqual(sorted(map(len, slits))[-2:], [0, 4])
        keyhole = elements[[len(s) for s in slits].index(4)][2]
        self.assertEqual(shoelace_area(keyhole), 2000 * 2000 - 4 * 400 * 400)
        reference = flat_merged_reference(source, 1, 1)
        first_shape = reference & pya.Region(pya.Box(0, 0, 2000, 2000))
        self.assertTrue((region_of([(7, 0, keyhole)]) ^ first_shape).is_empty())
        self.assertTrue((region_of(elements) ^ reference).is_empty())
        self.assertEqual(sum(shoelace_area(e[2]) for e in elements), reference.area())
        self.assert_kerfel_reads(output, len(elements))

    def test_skipped_wires_are_listed_with_their_places(self):
        source = os.path.join(self.directory.name, "slanted.gds")
        triangles = [pya.Polygon(points((x, 0), (x + 100, 0), (x, 100))) for x in (0, 1000, 2000)]
        slanted_path = pya.Path(points((3000, 0), (3500, 500)), 20)
        round_ended = pya.Path(points((5000, 0), (6000, 0)), 100, 50, 50, True)
        write_single_layer(source, triangles + [slanted_path, round_ended,
                                                pya.Box(0, 2000, 100, 2100)])
        boxes = [p.bbox() for p in flat_merged_reference(source, 1, 2).each()
                 if not p.is_rectilinear()]
        skipped = {(box.left, box.bottom, box.right, box.top) for box in boxes}
        self.assertEqual(len(skipped), 5)
        droplist = os.path.join(self.directory.name, "skipped.txt")
        for options, where in (([], "all of them with -droplist FILE"),
                               (["-droplist", droplist], "listed in " + droplist)):
            with self.subTest(options=options):
                output = os.path.join(self.directory.name, "slanted.ascii")
                status, log = run_tool("kerfel-import", source, output, "-scale", 2, *options)
                self.assertEqual(status, 0, log)
                warning = re.search(r"Warning\| 5 wires with edges that are not horizontal or "
                                    r"vertical were skipped: (.*); 2 more \((.*)\)\n", log)
                self.assertIsNotNone(warning, log)
                listed = re.findall(r"\((-?\d+), (-?\d+)\) - \((-?\d+), (-?\d+)\)",
                                    warning.group(1))
                self.assertEqual(len(listed), 3)
                self.assertLess({tuple(map(int, box)) for box in listed}, skipped)
                self.assertEqual(warning.group(2), where)
        with open(droplist) as listing:
            lines = listing.read().splitlines()
        self.assertEqual(lines[0], "# reason left bottom right top")
        self.assertEqual({tuple(map(int, line.split()[1:])) for line in lines[1:]}, skipped)
        self.assertEqual({line.split()[0] for line in lines[1:]}, {"non-manhattan"})
        self.assertIn("STAT | wrote %s: 5 skipped wires" % droplist, log)

    def assert_kerfel_reads(self, layout_file, wires):
        if not KERFEL_BINARY:
            return
        result = subprocess.run([KERFEL_BINARY, "-inlib", layout_file, "-layer", "7"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                cwd=self.directory.name, timeout=300)
        self.assertIn("STAT | # of input wires = %d\n" % wires, result.stdout)
        # Every wire, keyhole polygons with holes included, is cut into rectangles.
        self.assertNotIn("the wire has no boxes", result.stdout)


class ExportTest(unittest.TestCase):
    TEXT_LAYOUT = """HEADER 5
BGNLIB
LIBNAME decomposed
UNITS: 0.001, 5e-09
BGNSTR
STRNAME top
BOUNDARY
LAYER: 1
DATATYPE: 0
XY: 0: 0, 100: 0, 100: 10, 0: 10, 0: 0
ENDEL
BOUNDARY
LAYER: 1
DATATYPE: 1
XY: 0: 20, 50: 20, 50: 30, 0: 30, 0: 20
ENDEL
BOUNDARY
LAYER: 1
DATATYPE: 1
XY: 60: 20, 100: 20, 100: 40, 90: 40, 90: 30, 60: 30, 60: 20
ENDEL
BOUNDARY
LAYER: 1
DATATYPE: 2
XY: 0: -40, 100: -40, 100: -30, 0: -30, 0: -40
ENDEL
BOX
LAYER: 101
BOXTYPE: 0
XY: 50: 20, 60: 20, 60: 30, 50: 30, 50: 20
ENDEL
BOUNDARY
LAYER: 102
DATATYPE: 0
XY: -5: -5, 5: -5, 5: 5, -5: 5, -5: -5
ENDEL
BOUNDARY
LAYER: 102
DATATYPE: 1
XY: 48: 18, 52: 18, 52: 22, 48: 22, 48: 18
ENDEL
ENDSTR
ENDLIB
"""
    EXPECTED_COUNTS = {(1, 0): 1, (1, 1): 2, (1, 2): 1, (101, 0): 1, (102, 0): 1, (102, 1): 1}

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.text = os.path.join(self.directory.name, "decomposed.ascii")
        with open(self.text, "w") as out:
            out.write(self.TEXT_LAYOUT)

    def tearDown(self):
        self.directory.cleanup()

    def test_round_trip_keeps_shapes_per_layer_and_datatype(self):
        for suffix in (".gds", ".oas"):
            with self.subTest(suffix=suffix):
                output = os.path.join(self.directory.name, "decomposed" + suffix)
                status, log = run_tool("kerfel-export", self.text, output)
                self.assertEqual(status, 0, log)
                layout = pya.Layout()
                layout.read(output)
                top = layout.cell("top")
                counts = {(info.layer, info.datatype): top.shapes(index).size()
                          for index, info in zip(layout.layer_indexes(), layout.layer_infos())}
                self.assertEqual(counts, self.EXPECTED_COUNTS)
                self.assertAlmostEqual(layout.dbu, 0.005)
                self.assertEqual(top.bbox(), pya.Box(-5, -40, 100, 40))

    # The picture's legend label of each layer of the map.
    PICTURE_LABELS = {"mask 0": "mask 0", "mask 1": "mask 1", "wires set aside": "set aside (no mask)",
                      "placed end-cuts": "placed end-cut", "unresolved conflicts": "unresolved conflict",
                      "stitches": "used stitch"}

    def test_layer_properties_have_the_colours_of_the_picture(self):
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        picture = os.path.join(self.directory.name, "picture.svg")
        subprocess.run([KERFEL_BINARY, "-inlib", self.text, "-solver", "fast", "-svg", picture],
                       cwd=self.directory.name, stdout=subprocess.DEVNULL, check=True)
        with open(picture) as svg:
            legend = re.findall(r'<rect x="\d+" y="29" [^>]*fill="([^"]+)" stroke="([^"]+)"[^>]*/>'
                                r'<text [^>]*>([^<]+)</text>', svg.read())
        picture_colours = {label: stroke if fill == "white" else fill for fill, stroke, label in legend}
        with open(os.path.join(TOOLS_DIR, "kerfel.lyp")) as lyp:
            entries = re.findall(r"<fill-color>([^<]+)</fill-color>.*?<name>([^<]+)</name>", lyp.read(), re.S)
        self.assertEqual(len(entries), len(self.PICTURE_LABELS))
        for colour, name in entries:
            self.assertEqual(colour, picture_colours[self.PICTURE_LABELS[name]], name)

    def test_layer_properties_name_every_layer_of_the_map(self):
        generated = os.path.join(self.directory.name, "generated.lyp")
        output = os.path.join(self.directory.name, "decomposed.gds")
        status, log = run_tool("kerfel-export", self.text, output, "-lyp", generated)
        self.assertEqual(status, 0, log)
        shipped = os.path.join(TOOLS_DIR, "kerfel.lyp")
        with open(generated) as new, open(shipped) as old:
            self.assertEqual(new.read(), old.read(), "tools/kerfel.lyp is out of date")
        view = pya.LayoutView()
        view.load_layout(output, True)
        view.load_layer_props(shipped)
        names = {(node.source_layer, node.source_datatype): node.name
                 for node in view.each_layer()}
        self.assertEqual(set(names), set(self.EXPECTED_COUNTS))
        self.assertEqual(len(set(names.values())), len(names))


class ErrorTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.gds = os.path.join(self.directory.name, "fixture.gds")
        build_fixture(self.gds)
        self.garbage = os.path.join(self.directory.name, "garbage.gds")
        with open(self.garbage, "w") as out:
            out.write("this is not a layout\n")
        self.odd = os.path.join(self.directory.name, "odd.ascii")
        with open(self.odd, "w") as out:
            out.write("HEADER 5\nBGNLIB\nLIBNAME x\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n"
                      "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 0, 10: 0, 10\nENDEL\n")

    def tearDown(self):
        self.directory.cleanup()

    def test_errors_give_one_error_line_and_a_failure_status(self):
        out = os.path.join(self.directory.name, "out.ascii")
        gds_out = os.path.join(self.directory.name, "out.gds")
        cases = (
            ("kerfel-import", [self.garbage, out], "cannot read layout"),
            ("kerfel-import", ["missing.gds", out], "cannot open layout"),
            ("kerfel-import", [self.gds, out], "2 top cells (TOP, UNUSED_TOP)"),
            ("kerfel-import", [self.gds, out, "-cell", "NOPE"], "no cell named NOPE"),
            ("kerfel-import", [self.gds, out, "-cell", "TOP", "-layer", 9], "layer 9/0 is not"),
            ("kerfel-import", [self.gds, out, "-cell", "CHILD", "-layer", 2], "is empty"),
            ("kerfel-import", [self.gds, out, "-scale", "-1"], "must be positive"),
            ("kerfel-export", ["missing.ascii", gds_out], "cannot open file"),
            ("kerfel-export", [self.odd, gds_out], "odd number of coordinates"),
            ("kerfel-export", [self.odd, out], "the name must end in"),
        )
        for tool, arguments, message in cases:
            with self.subTest(tool=tool, message=message):
                status, log = run_tool(tool, *arguments)
                self.assertNotEqual(status, 0, log)
                errors = [line for line in log.splitlines() if line.startswith("ERROR| ")]
                self.assertEqual(len(errors), 1, log)
                self.assertIn(message, errors[0])
                self.assertFalse(os.path.exists(out) or os.path.exists(gds_out))


class TempDirTestCase(unittest.TestCase):
    """A fresh temporary directory per test, with path() naming files in it."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def path(self, name):
        return os.path.join(self.directory.name, name)


class DecomposeTest(TempDirTestCase):
    """GDSII in, decomposed GDSII out: the shapes per layer and datatype that KLayout reads
    back agree with kerfel's report."""


    def decompose(self, layout_file, layer, *options):
        environment = dict(os.environ, KERFEL_SOLVER_TIMELIMIT="60")
        environment["PATH"] = environment.get("PATH", "") + ":" + os.path.join(SOURCE_DIR, "solver")
        result = subprocess.run([KERFEL_BINARY, "-inlib", layout_file, "-layer", str(layer)] + list(options),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                cwd=self.directory.name, env=environment, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def test_decomposed_gdsii_matches_the_report(self):
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        status, log = run_tool("kerfel-export", os.path.join(SOURCE_DIR, "data", "sample.ascii"),
                               self.path("sample.gds"))
        self.assertEqual(status, 0, log)
        status, log = run_tool("kerfel-import", self.path("sample.gds"), self.path("imported.ascii"),
                               "-layer", 1, "-outlayer", 5)
        self.assertEqual(status, 0, log)
        self.decompose(self.path("imported.ascii"), 5, "-outlib", self.path("decomposed.ascii"),
                       "-report", self.path("report.json"))
        status, log = run_tool("kerfel-export", self.path("decomposed.ascii"), self.path("decomposed.gds"))
        self.assertEqual(status, 0, log)

        import json
        with open(self.path("report.json")) as report_file:
            totals = json.load(report_file)["totals"]
        layout = pya.Layout()
        layout.read(self.path("decomposed.gds"))
        top = layout.top_cell()
        counts = {(info.layer, info.datatype): top.shapes(index).size()
                  for index, info in zip(layout.layer_indexes(), layout.layer_infos())}
        self.assertGreater(totals["nodes"], 0)
        self.assertGreaterEqual(counts.get((5, 0), 0) + counts.get((5, 1), 0), totals["nodes"])
        self.assertEqual(counts.get((5, 2), 0), totals["set_aside_wires"])
        self.assertGreaterEqual(counts.get((105, 0), 0), totals["placed_end_cuts"])
        self.assertEqual(counts.get((106, 0), 0), totals["unresolved_conflicts"])
        self.assertEqual(counts.get((106, 1), 0), totals["used_stitches"])
        self.assertEqual(set(counts) - {(5, 0), (5, 1), (5, 2), (105, 0), (106, 0), (106, 1)}, set())


class ReportDatabaseTest(TempDirTestCase):
    """-rdb read back by KLayout's own reader: one item per finding the report counts, each
    where the decomposed layout (-outlib) has it."""

    CATEGORIES = {"unresolved_conflict": "unresolved_conflicts", "used_stitch": "used_stitches",
                  "set_aside_wire": "set_aside_wires", "flagged_component": "flagged_components"}


    def run_kerfel(self, layout_file, *options, solver_dir=None):
        environment = dict(os.environ)
        if solver_dir:
            environment["PATH"] = solver_dir + ":" + environment.get("PATH", "")
        result = subprocess.run([KERFEL_BINARY, "-inlib", layout_file, "-outlib", self.path("out.ascii"),
                                 "-report", self.path("report.json"), "-rdb", self.path("findings.lyrdb")]
                                + list(options), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                cwd=self.directory.name, env=environment, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout)
        import json
        with open(self.path("report.json")) as report_file:
            totals = json.load(report_file)["totals"]
        rdb = pya.ReportDatabase("")
        rdb.load(self.path("findings.lyrdb"))
        elements, metres = parse_text_layout(self.path("out.ascii"))
        return totals, rdb, elements, metres * 1e6

    def items_by_category(self, rdb):
        names = {category.rdb_id(): category.name() for category in rdb.each_category()}
        self.assertEqual(sorted(names.values()), sorted(self.CATEGORIES))
        items = {name: [] for name in self.CATEGORIES}
        for item in rdb.each_item():
            items[names[item.category_id()]].append(item)
        return items

    def geometry(self, item, dbu):
        """The item's boxes and polygons as polygons in database units, and its texts."""
        polygons, texts = [], []
        for value in item.each_value():
            if value.is_box():
                polygons.append(pya.Polygon(value.box().to_itype(dbu)))
            elif value.is_polygon():
                polygons.append(value.polygon().to_itype(dbu))
            else:
                self.assertTrue(value.is_string(), value.to_s())
                texts.append(value.string())
        return polygons, texts

    def assert_items_match(self, totals, rdb, elements, dbu, counted=tuple(CATEGORIES)):
        """The counted categories have as many items as the report counts; the markers and
        set-aside wires are the elements of -outlib."""
        items = self.items_by_category(rdb)
        for name in counted:
            self.assertEqual(len(items[name]), totals[self.CATEGORIES[name]], name)
        cell = rdb.cell_by_qname(rdb.top_cell_name)
        self.assertIsNotNone(cell)
        self.assertEqual([c.name() for c in rdb.each_cell()], [rdb.top_cell_name])
        marker_layer = 1 + 101
        expected = {"unresolved_conflict": (marker_layer, 0), "used_stitch": (marker_layer, 1),
                    "set_aside_wire": (1, 2)}
        for name, (layer, datatype) in expected.items():
            written = []
            for item in items[name]:
                self.assertEqual(item.cell_id(), cell.rdb_id())
                polygons, texts = self.geometry(item, dbu)
                self.assertEqual((len(polygons), texts), (1, []), name)
                written.append(str(polygons[0]))
            in_layout = [str(pya.Polygon([pya.Point(x, y) for x, y in points]))
                         for element_layer, element_datatype, points in elements
                         if (element_layer, element_datatype) == (layer, datatype)]
            self.assertEqual(sorted(written), sorted(in_layout), name)
        return items

    def test_sample_findings_are_where_the_markers_are(self):
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        totals, rdb, elements, dbu = self.run_kerfel(os.path.join(SOURCE_DIR, "data", "sample.ascii"),
                                                     "-solver", "exact")
        self.assertEqual((totals["unresolved_conflicts"], totals["used_stitches"]), (7, 2))
        self.assertGreater(totals["set_aside_wires"], 0)
        self.assert_items_match(totals, rdb, elements, dbu)
        self.assertEqual(rdb.top_cell_name, "top")

    def test_complete_split_leaves_no_wire_set_aside(self):
        """With -complete the set-aside wires have masks; the conflicts their masks leave are
        findings like the solver's."""
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        totals, rdb, elements, dbu = self.run_kerfel(os.path.join(SOURCE_DIR, "data", "sample.ascii"),
                                                     "-solver", "exact", "-complete", "1")
        self.assertGreater(totals["completion_conflicts"], 0)
        items = self.assert_items_match(totals, rdb, elements, dbu, ("used_stitch", "flagged_component"))
        self.assertEqual(len(items["set_aside_wire"]), 0)
        self.assertEqual(len(items["unresolved_conflict"]),
                         totals["unresolved_conflicts"] + totals["completion_conflicts"])

    def test_database_units_of_ten_nanometres(self):
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        layout_file = os.path.join(SOURCE_DIR, "tests", "data", "synth_neg_scale10_part.ascii")
        totals, rdb, elements, dbu = self.run_kerfel(layout_file, "-solver", "fast")
        self.assertAlmostEqual(dbu, 0.01)
        self.assertGreater(totals["unresolved_conflicts"] + totals["used_stitches"], 0)
        self.assert_items_match(totals, rdb, elements, dbu)

    def test_names_of_the_input_and_its_top_structure(self):
        """The top structure is the one no SREF places; names stay intact through XML."""
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        with open(os.path.join(SOURCE_DIR, "data", "sample.ascii")) as sample:
            text = sample.read()
        text = text.replace("STRNAME top\n", "STRNAME LEAF\nENDSTR\nBGNSTR\nSTRNAME CHIP_\u00c4<&>\n"
                            "SREF\nSNAME LEAF\nXY: 0: 0\nENDEL\n", 1)
        layout_file = self.path("in & <out> \u00e9.ascii")
        with open(layout_file, "w", encoding="utf-8") as copy:
            copy.write(text)
        totals, rdb, elements, dbu = self.run_kerfel(layout_file, "-solver", "exact")
        self.assertEqual(rdb.top_cell_name, "CHIP_\u00c4<&>")
        self.assertEqual(rdb.description, "kerfel findings on %s, layer 1" % layout_file)
        self.assertEqual(rdb.original_file, layout_file)
        self.assert_items_match(totals, rdb, elements, dbu)

    def test_flagged_components_cover_their_super_shapes(self):
        """A solver whose every value is 0 leaves components whose check fails. Their markers
        show the conflicts their masks leave, not the solver's count of none."""
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        solver_dir = self.path("solver")
        os.mkdir(solver_dir)
        os.symlink(os.path.join(SOURCE_DIR, "tests", "e2e", "capture-gurobi.sh"),
                   os.path.join(solver_dir, "gurobi.sh"))
        totals, rdb, elements, dbu = self.run_kerfel(os.path.join(SOURCE_DIR, "data", "sample.ascii"),
                                                     solver_dir=solver_dir)
        self.assertGreater(totals["flagged_components"], 0)
        items = self.assert_items_match(totals, rdb, elements, dbu, ("set_aside_wire", "flagged_component"))
        self.assertGreater(len(items["unresolved_conflict"]), totals["unresolved_conflicts"])
        masks = region_of(e for e in elements if e[:2] in ((1, 0), (1, 1)))
        for item in items["flagged_component"]:
            polygons, texts = self.geometry(item, dbu)
            self.assertEqual(len(texts), 1)
            self.assertRegex(texts[0], r"^component \d+: objective ")
            covered = pya.Region()
            for polygon in polygons:
                covered.insert(polygon)
            self.assertFalse(covered.is_empty())
            self.assertTrue((covered - masks).is_empty())


class WalkthroughTest(TempDirTestCase):
    """The README's walk-through from a GDS layer to KLayout, run as written (all but the
    interactive klayout line) in a directory that links the project's tools, docs and build."""

    SECTION = "## From a GDS layer to KLayout"

    def walkthrough_commands(self):
        with open(os.path.join(SOURCE_DIR, "README.md")) as readme:
            text = readme.read()
        section = text[text.index(self.SECTION):]
        start = section.index("```sh\n") + len("```sh\n")
        block = section[start:section.index("\n```", start)]
        return [line for line in block.splitlines() if not line.startswith("klayout ")]

    def link_project(self):
        for name in ("tools", "docs"):
            os.symlink(os.path.join(SOURCE_DIR, name), self.path(name))
        os.mkdir(self.path("build"))
        os.symlink(KERFEL_BINARY, self.path(os.path.join("build", "kerfel")))

    def layer_region(self, gds, layer, datatype):
        layout = pya.Layout()
        layout.read(gds)
        index = layout.find_layer(layer, datatype)
        region = pya.Region()
        if index is not None:
            region.insert(layout.top_cell().begin_shapes_rec(index))
        return region.merged()

    def test_commands_run_and_the_split_lands_on_the_source(self):
        if not KERFEL_BINARY:
            self.skipTest("no kerfel binary given")
        self.link_project()
        commands = self.walkthrough_commands()
        self.assertEqual([c.split()[0] for c in commands],
                         ["tools/kerfel-import", "build/kerfel", "tools/kerfel-export"])
        outputs = []
        for command in commands:
            result = subprocess.run(command.split(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, cwd=self.directory.name, timeout=600)
            self.assertEqual(result.returncode, 0, command + "\n" + result.stdout)
            outputs.append(result.stdout)
        suggested = outputs[0].splitlines()[-1].split("decompose it with: kerfel ")[1].split()
        self.assertEqual(commands[1].split()[1:1 + len(suggested)], suggested)

        import json
        with open(self.path("m1.json")) as report_file:
            totals = json.load(report_file)["totals"]
        rdb = pya.ReportDatabase("")
        rdb.load(self.path("m1.lyrdb"))
        names = {category.rdb_id(): category.name() for category in rdb.each_category()}
        counts = {}
        for item in rdb.each_item():
            counts[names[item.category_id()]] = counts.get(names[item.category_id()], 0) + 1
        self.assertEqual(counts.get("unresolved_conflict", 0),
                         totals["unresolved_conflicts"] + totals["completion_conflicts"])
        self.assertEqual(counts.get("set_aside_wire", 0), 0)
        self.assertGreater(counts.get("used_stitch", 0), 0)

        source = self.layer_region(os.path.join(SOURCE_DIR, "docs", "example", "sg13g2_stdcell_metal1.gds"), 8, 0)
        split = self.path("m1_decomposed.gds")
        masks = (self.layer_region(split, 8, 0) + self.layer_region(split, 8, 1)).merged()
        self.assertFalse(source.is_empty())
        self.assertTrue((source ^ masks).is_empty())
        self.assertTrue(self.layer_region(split, 8, 2).is_empty())


def run_test_case(name):
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[name])
    return unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite).wasSuccessful()


if not ARGUMENTS:
    print("usage: klayout-batch test_kerfel_tools.py <test case class> [kerfel binary]")
    sys.exit(2)
passed = run_test_case(ARGUMENTS[0])
sys.stdout.flush()
sys.exit(0 if passed else 1)
