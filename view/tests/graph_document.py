"""What a GraphXML document holds, read with a parser that needs no namespace declarations: the
main program uses the xlink prefix without declaring it."""

import xml.parsers.expat


def read_graph_document(path):
    """Returns (nodes, edges): nodes as (name, label), edges as (source, target, label, width),
    in document order."""
    with open(path, "rb") as file:
        data = file.read()
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        data = data.decode("cp1252", errors="replace").encode("utf-8")
    nodes, edges = [], []
    current = {}
    text = []

    def start(name, attributes):
        if name in ("node", "edge"):
            current.clear()
            current.update(kind=name, attributes=attributes, label="", width=1.0)
        elif name == "label":
            text.clear()
        elif name == "line" and current.get("kind") == "edge":
            current["width"] = float(attributes.get("linewidth", "1"))

    def end(name):
        if name == "label" and current:
            current["label"] = "".join(text)
        elif name == "node":
            nodes.append((current["attributes"]["name"], current["label"]))
        elif name == "edge":
            a = current["attributes"]
            edges.append((a["source"], a["target"], current["label"], current["width"]))

    parser = xml.parsers.expat.ParserCreate("UTF-8")
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    parser.Parse(data, True)
    return nodes, edges
