"""Draws a graph document as SVG and as PNG in one run of orbitrelle-view: the SVG has one node
shape per node titled with its label, users as circles and items as squares, one line per drawn
edge, labels only as the nodes' own and a legend that names every group colour the nodes show; a user group and an
item group never share a colour; the PNG shows each node in the colour the SVG gives it.

    python3 check_pictures.py VIEWER GRAPH.xml OUTPUT_DIR
"""

import os
import re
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
    subprocess.run([viewer, graph_file, svg_file, png_file], check=True)

    nodes, edges = read_graph_document(graph_file)
    drawn = sum(1 for *_, width in edges if width != 0)
    results = []

    def check(ok, what, detail=""):
        print(("ok - " if ok else "not ok - ") + what + (f": {detail}" if detail and not ok else ""))
        results.append(ok)

    svg = ElementTree.parse(svg_file).getroot()
    node_layer = next(g for g in svg.iter(SVG + "g") if g.get("class") == "nodes")
    # A node is its shape (id node-i) holding its title, in a group of its fill in a group of its
    # kind, in the order both pictures draw them.
    groups = [(kind.get("class"), fill.get("fill"), node)
              for kind in node_layer for fill in kind for node in fill]
    ids = sorted(int(node.get("id", "node-x")[5:]) if node.get("id", "").startswith("node-") and
                 node.get("id")[5:].isdigit() else -1 for *_, node in groups)
    check(ids == list(range(len(nodes))),
          f"the SVG has {len(groups)} nodes node-0... for {len(nodes)} nodes")
    shapes = []
    for kind, fill, shape in groups:
        v = int(shape.get("id")[5:])
        titled = [t.text or "" for t in shape if t.tag == SVG + "title"] == [nodes[v][1]]
        known = shape.tag in (SVG + "circle", SVG + "rect")
        if known and titled:
            shape.set("fill", fill)
        shapes.append((kind, shape if known and titled else None))
    check(all(shape is not None for _, shape in shapes), "every node has one shape and its title")
    check(all(shape.tag == SVG + "circle" for kind, shape in shapes if kind == "user") and
          all(shape.tag == SVG + "rect" and shape.get("width") == shape.get("height")
              for kind, shape in shapes if kind == "item"), "users are circles and items squares")
    layer = next(g for g in svg.iter(SVG + "g") if g.get("class") == "labels")
    labels = [(int(t.get("data-node")), t.text or "") for t in layer]
    check(0 < len(labels) and all(text == nodes[v][1] or (text.endswith("\u2026") and
                                                         nodes[v][1].startswith(text[:-1]))
                                  for v, text in labels),
          f"{len(labels)} of {len(nodes)} labels shown, each its node's own as written or cut")
    edge_layer = next(g for g in svg.iter(SVG + "g") if g.get("class") == "edges")
    lines = sum(int(path.get("data-edges")) for path in edge_layer.iter(SVG + "path"))
    segments = sum(len(re.findall(r"-?\d+[ -]?-?\d+", re.sub(r"[Mm]-?\d+[ -]?-?\d+", "", path.get("d"))))
                   for path in edge_layer.iter(SVG + "path"))
    check(lines == drawn and segments == drawn,
          f"the SVG draws {lines} lines ({segments} in its paths' data) for {drawn} drawn edges")
    check(not any(True for _ in edge_layer.iter(SVG + "title")), "edges have no title")

    fills = {kind: {shape.get("fill") for k, shape in shapes if k == kind} for kind in ("user", "item")}
    shared = (fills["user"] & fills["item"]) - {"#ffffff"}
    check(not shared, f"no user group shares a colour with an item group {sorted(shared)}")
    legend = next(g for g in svg.iter(SVG + "g") if g.get("class") == "legend")
    swatches = {e.get("fill") for e in legend.iter() if e.tag in (SVG + "circle", SVG + "rect")}
    check(fills["user"] | fills["item"] <= swatches, "the legend shows every colour the nodes take")
    legend_text = " ".join(t.text or "" for t in legend.iter(SVG + "text"))
    check("circles" in legend_text and "squares" in legend_text and "group 1" in legend_text,
          "the legend names the shapes and the groups")

    with open(png_file, "rb") as file:
        width, height, rows, bpp = png_pixels(file.read())
    check((width, height) == (int(float(svg.get("width"))), int(float(svg.get("height")))),
          f"the PNG is {width} x {height} pixels, as large as the SVG")

    def pixel(x, y):
        row = rows[int(y)]
        return "#" + bytes(row[int(x) * bpp:int(x) * bpp + 3]).hex()
    # A node's middle may be under a later node's shape: only those no other shape covers.
    wrong, seen = [], 0
    for index, (kind, shape) in enumerate(shapes):
        x = float(shape.get("cx") or float(shape.get("x")) + float(shape.get("width")) / 2)
        y = float(shape.get("cy") or float(shape.get("y")) + float(shape.get("height")) / 2)
        later = [s for _, s in shapes[index + 1:]
                 if abs(float(s.get("cx") or s.get("x")) - x) < 40 and
                 abs(float(s.get("cy") or s.get("y")) - y) < 40]
        if later:
            continue
        seen += 1
        if pixel(x, y) != shape.get("fill"):
            wrong.append((index, pixel(x, y), shape.get("fill")))
    check(seen > len(shapes) // 2 and not wrong,
          f"the PNG shows each of {seen} uncovered nodes in its colour in the SVG", str(wrong[:5]))

    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
