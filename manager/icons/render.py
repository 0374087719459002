#!/usr/bin/env python3
"""Renders the manager's images from the SVG sources beside this script.

The build compiles in the PNGs this writes (16/, 32/ and, for the program
icon, larger sizes) and the resource list icons.qrc; run it after changing a
drawing and commit its output. Needs rsvg-convert (Debian: librsvg2-bin).
A toolbar image's hot form is the same drawing, lit up."""

import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent

TOOLBAR = ["up", "servicepause", "servicestop", "servicestart", "delete", "down", "edit",
           "open", "runall", "runselected", "save", "stop", "add", "lt"]
SIZES = [16, 32]
APP_SIZES = [16, 32, 48, 64, 128, 256]

# Brighter and a little more saturated colours; white stays white.
HOT_FILTER = """<defs><filter id="hot" color-interpolation-filters="sRGB">
<feColorMatrix type="matrix" values="
 1.25 -0.06 -0.06 0 0.06
 -0.06 1.25 -0.06 0 0.06
 -0.06 -0.06 1.25 0 0.06
 0 0 0 1 0"/>
</filter></defs><g filter="url(#hot)">"""


def hot_svg(source: str) -> str:
    opening = re.search(r"<svg[^>]*>", source)
    if opening is None:
        sys.exit("no <svg> element")
    body = source[opening.end():source.rindex("</svg>")]
    return source[:opening.end()] + HOT_FILTER + body + "</g></svg>\n"


def render(svg: pathlib.Path, size: int, out: pathlib.Path) -> None:
    out.parent.mkdir(exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out), str(svg)],
                   check=True)


def main() -> None:
    written = []
    with tempfile.TemporaryDirectory() as scratch:
        for key in TOOLBAR:
            source = HERE / f"{key}.svg"
            hot = pathlib.Path(scratch) / f"{key}-hot.svg"
            hot.write_text(hot_svg(source.read_text()))
            for size in SIZES:
                for svg, name in ((source, key), (hot, f"{key}-hot")):
                    render(svg, size, HERE / str(size) / f"{name}.png")
                    written.append(f"{size}/{name}.png")
    for size in SIZES:
        render(HERE / "item.svg", size, HERE / str(size) / "item.png")
        written.append(f"{size}/item.png")
    for size in APP_SIZES:
        # The smallest size has a drawing of its own on the pixel grid.
        source = "cronsage-small.svg" if size == 16 else "cronsage.svg"
        render(HERE / source, size, HERE / str(size) / "cronsage.png")
        written.append(f"{size}/cronsage.png")

    # The about box's picture, also at twice the size for high-density screens.
    for scale, name in ((1, "about.png"), (2, "about@2x.png")):
        out = HERE / "about" / name
        out.parent.mkdir(exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(415 * scale), "-h", str(101 * scale), "-o",
                        str(out), str(HERE / "about.svg")], check=True)
        written.append(f"about/{name}")

    files = "\n".join(f"    <file>{name}</file>" for name in sorted(written))
    (HERE / "icons.qrc").write_text(
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/manager/icons\">\n"
        f"{files}\n</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
