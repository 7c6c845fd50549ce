"""Draws a graph document as SVG and as PNG with orbitrelle-view: the SVG has one node shape per
node and one line per drawn edge, the PNG is a real picture with more than a background.

    python3 check_pictures.py VIEWER GRAPH.xml OUTPUT_DIR
"""

import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib

from graph_document import read_graph_document

SVG = "{http://www.w3.org/2000/svg}"


def png_pixels(data):
    """(width, height, rows of bytes per pixel, bytes per pixel) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, f"PNG kind {header}"
    bpp = 3 if colour_type == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - bpp] if x >= bpp else 0
            up = previous[x]
            corner = previous[x - bpp] if x >= bpp else 0
            if filter_type == 1:
                row[x] = (row[x] + left) & 0xFF
            elif filter_type == 2:
                row[x] = (row[x] + up) & 0xFF
            elif filter_type == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(row)
        previous = row
    return width, height, rows, bpp


def main():
    viewer, graph_file, output_dir = sys.argv[1:4]
    os.makedirs(output_dir, exist_ok=True)
    svg_file = os.path.join(output_dir, "graph.svg")
    png_file = os.path.join(output_dir, "graph.png")
    subprocess.run([viewer, graph_file, svg_file], check=True)
    subprocess.run([viewer, graph_file, png_file], check=True)

    nodes, edges = read_graph_document(graph_file)
    drawn = sum(1 for *_, width in edges if width != 0)
    results = []

    def check(ok, what):
        print(("ok - " if ok else "not ok - ") + what)
        results.append(ok)

    svg = ElementTree.parse(svg_file).getroot()
    groups = [g for g in svg.iter(SVG + "g") if g.get("class", "").split()[:1] == ["node"]]
    check(len(groups) == len(nodes), f"the SVG has {len(groups)} node groups for {len(nodes)} nodes")
    shapes = sum(1 for _ in svg.iter(SVG + "ellipse"))
    check(shapes == len(nodes), f"the SVG has {shapes} node shapes for {len(nodes)} nodes")
    texts = [t.text or "" for t in svg.iter(SVG + "text")]
    check(texts == [label for _, label in nodes], "the SVG shows every label as written")
    lines = sum(1 for _ in svg.iter(SVG + "line"))
    check(lines == drawn, f"the SVG has {lines} lines for {drawn} drawn edges")

    with open(png_file, "rb") as file:
        width, height, rows, bpp = png_pixels(file.read())
    colours = {bytes(row[x:x + 3]) for row in rows[::2] for x in range(0, len(row), bpp * 2)}
    check(width > 100 and height > 100, f"the PNG is {width} x {height} pixels")
    check(len(colours) >= 8, f"the PNG shows {len(colours)} colours, more than a background")

    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
