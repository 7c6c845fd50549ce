// Finds the node under the pointer through a grid over the layout, so that a hover looks at
// the few nodes near it rather than at all of them.

export class NodeGrid {
  constructor(graph) {
    const { positions, nodeCount, bounds } = graph;
    this.positions = positions;
    this.bounds = bounds;
    this.side = Math.max(1, Math.ceil(Math.sqrt(nodeCount / 2)));
    this.cellWidth = Math.max((bounds.maxX - bounds.minX) / this.side, 1e-6);
    this.cellHeight = Math.max((bounds.maxY - bounds.minY) / this.side, 1e-6);
    const cells = this.side * this.side;
    const cellOf = new Uint32Array(nodeCount);
    const starts = new Uint32Array(cells + 1);
    for (let v = 0; v < nodeCount; v += 1) {
      cellOf[v] = this.cell(this.column(positions[2 * v]), this.row(positions[2 * v + 1]));
      starts[cellOf[v] + 1] += 1;
    }
    for (let c = 0; c < cells; c += 1) starts[c + 1] += starts[c];
    const fill = starts.slice(0, cells);
    const members = new Uint32Array(nodeCount);
    for (let v = 0; v < nodeCount; v += 1) members[fill[cellOf[v]]++] = v;
    this.starts = starts;
    this.members = members;
  }

  column(x) {
    return Math.min(this.side - 1, Math.max(0, Math.floor((x - this.bounds.minX) / this.cellWidth)));
  }

  row(y) {
    return Math.min(this.side - 1, Math.max(0, Math.floor((y - this.bounds.minY) / this.cellHeight)));
  }

  cell(column, row) {
    return row * this.side + column;
  }

  // The node whose shape holds layout point (x, y), or one whose edge is within `slack`; -1 for
  // none.
  // radiusOf(v) is a node's radius in layout units.
  nearest(x, y, reach, radiusOf, slack) {
    let best = -1;
    let bestDistance = Infinity;
    const c0 = this.column(x - reach);
    const c1 = this.column(x + reach);
    const r0 = this.row(y - reach);
    const r1 = this.row(y + reach);
    for (let r = r0; r <= r1; r += 1) {
      for (let c = c0; c <= c1; c += 1) {
        const cell = this.cell(c, r);
        for (let i = this.starts[cell]; i < this.starts[cell + 1]; i += 1) {
          const v = this.members[i];
          // Of overlapping nodes, the one whose middle is nearest in its own size.
          const r = Math.max(radiusOf(v), 1e-9);
          const d = Math.hypot(this.positions[2 * v] - x, this.positions[2 * v + 1] - y);
          if (d - r <= slack && d / r < bestDistance) {
            best = v;
            bestDistance = d / r;
          }
        }
      }
    }
    return best;
  }
}
