#!/usr/bin/env python3
"""Writes a graph document of the shape orbitrelle writes, for timing the viewer's layout at sizes
the generated rating shapes do not reach: users and items in taste groups, each node with
NEIGHBOURS similarity edges (most within its group, some to anywhere), and RATED user-item edges
a user, most to the items of its group. The same arguments give the same bytes.

    bench/make_layout_graph.py OUTPUT.xml [USERS ITEMS NEIGHBOURS RATED GROUPS]

The default, 160,000 users and 60,000 items with 9 similarity edges each and 5 rated items a
user, is 220,000 nodes, about 2 million similarity edges and 800,000 user-item edges.

Beside OUTPUT.xml goes OUTPUT.groups.txt, each node's planted group ("user LABEL GROUP", "item
LABEL GROUP"), for measuring how well a layout shows the groups (bench/layout_quality --groups).
"""
import os
import random
import sys


def main():
    if len(sys.argv) not in (2, 7):
        sys.exit(__doc__)
    output = sys.argv[1]
    users, items, neighbours, rated, groups = (
        (int(a) for a in sys.argv[2:]) if len(sys.argv) == 7 else (160000, 60000, 9, 5, 40))
    rng = random.Random(20261225)
    with open(output, 'w', encoding='utf-8', newline='\r\n') as out:
        out.write('<?xml version="1.0"?>\n\n<GraphXML>\n  <graph id="layout">\n')
        for prefix, count, label, fill in (('row_', users, 'U', '#ffdddd'),
                                           ('column_', items, 'I', '#ddddff')):
            out.writelines(
                f'    <node name="{prefix}{i}"><label>{label}{i + 1:06d}</label><style>'
                f'<line colour="#000000" /><fill colour="{fill}" /></style></node>\n'
                for i in range(count))

        def edge(source, target, label, colour):
            return (f'    <edge source="{source}" target ="{target}"><label>{label}</label>'
                    f'<style><line linewidth="1" linestyle="line" colour="{colour}" />'
                    f'</style></edge>\n')

        # A node's group is its index modulo groups; nine in ten of its neighbours share it.
        for prefix, count, colour in (('row_', users, '#ff0000'), ('column_', items, '#0000ff')):
            per_group = count // groups
            lines = []
            for i in range(count):
                seen = set()
                for _ in range(neighbours):
                    if rng.random() < 0.9:
                        j = (rng.randrange(per_group) * groups + i % groups) % count
                    else:
                        j = rng.randrange(count)
                    if j == i or j in seen:
                        continue
                    seen.add(j)
                    lines.append(edge(f'{prefix}{i}', f'{prefix}{j}',
                                      f'{0.5 + rng.random() / 2:.2f}', colour))
                if len(lines) > 100000:
                    out.writelines(lines)
                    lines = []
            out.writelines(lines)
        per_group = items // groups
        lines = []
        for u in range(users):
            chosen = set()
            while len(chosen) < min(rated, items):
                chosen.add((rng.randrange(per_group) * groups + u % groups) % items
                           if rng.random() < 0.7 else rng.randrange(items))
            lines.extend(edge(f'row_{u}', f'column_{i}', '', '#bbbbbb') for i in sorted(chosen))
            if len(lines) > 100000:
                out.writelines(lines)
                lines = []
        out.writelines(lines)
        out.write('  </graph>\n</GraphXML>\n')
    with open(os.path.splitext(output)[0] + '.groups.txt', 'w', encoding='ascii',
              newline='\n') as side:
        for kind, count, label in (('user', users, 'U'), ('item', items, 'I')):
            side.writelines(f'{kind} {label}{i + 1:06d} {i % groups}\n' for i in range(count))


if __name__ == '__main__':
    main()
