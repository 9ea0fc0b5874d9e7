"""Renders docs/klayout-example.png: docs/klayout-example.ascii exported with kerfel-export
and drawn by KLayout with tools/kerfel.lyp. Run: tools/klayout-batch docs/render-klayout-example.py"""
import os
import subprocess
import tempfile

import pya

DOCS = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(DOCS), "tools")

with tempfile.TemporaryDirectory() as scratch:
    gds = os.path.join(scratch, "klayout-example.gds")
    subprocess.run([os.path.join(TOOLS, "kerfel-export"),
                    os.path.join(DOCS, "klayout-example.ascii"), gds], check=True)
    view = pya.LayoutView()
    view.load_layout(gds, True)
    view.load_layer_props(os.path.join(TOOLS, "kerfel.lyp"))
    view.set_config("background-color", "#ffffff")
    view.set_config("grid-visible", "false")
    view.max_hier()
    view.zoom_fit()
    view.save_image(os.path.join(DOCS, "klayout-example.png"), 900, 480)
