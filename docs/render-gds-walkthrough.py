"""Renders docs/gds-walkthrough.png: the README's walk-through from a GDS layer to KLayout run
as written (all but its klayout line) in a scratch directory, and a part of the split drawn
by KLayout with the layer properties it wrote. Needs build/kerfel.
Run: tools/klayout-batch docs/render-gds-walkthrough.py"""
import os
import subprocess
import tempfile

import pya

DOCS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(DOCS)
SECTION = "## From a GDS layer to KLayout"
# A stretch of two cell rows with rails, both masks, end-cuts and conflicts, in micrometres.
WINDOW = pya.DBox(14.0, -0.3, 24.0, 5.3)


def walkthrough_commands():
    with open(os.path.join(ROOT, "README.md")) as readme:
        text = readme.read()
    section = text[text.index(SECTION):]
    start = section.index("```sh\n") + len("```sh\n")
    block = section[start:section.index("\n```", start)]
    return [line for line in block.splitlines() if not line.startswith("klayout ")]


with tempfile.TemporaryDirectory() as scratch:
    for name in ("tools", "docs", "build"):
        os.symlink(os.path.join(ROOT, name), os.path.join(scratch, name))
    for command in walkthrough_commands():
        subprocess.run(command.split(), cwd=scratch, check=True, stdout=subprocess.DEVNULL)
    view = pya.LayoutView()
    view.load_layout(os.path.join(scratch, "m1_decomposed.gds"), True)
    view.load_layer_props(os.path.join(scratch, "m1.lyp"))
    view.set_config("background-color", "#ffffff")
    view.set_config("grid-visible", "false")
    view.max_hier()
    view.zoom_box(WINDOW)
    view.save_image(os.path.join(DOCS, "gds-walkthrough.png"), 900, 500)
