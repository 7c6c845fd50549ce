import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { NodeGrid } from '../src/picking.js';

const gridOf = (points) => {
  const positions = Float32Array.from(points.flat());
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const [x, y] of points) {
    minX = Math.min(minX, x);
    maxX = Math.max(maxX, x);
    minY = Math.min(minY, y);
    maxY = Math.max(maxY, y);
  }
  return { positions, grid: new NodeGrid({ positions, nodeCount: points.length, bounds: { minX, minY, maxX, maxY } }) };
};

// What nearest promises, by looking at every node.
const byScan = (positions, x, y, radiusOf, slack) => {
  let best = -1;
  let bestDistance = Infinity;
  for (let v = 0; v < positions.length / 2; v += 1) {
    const r = Math.max(radiusOf(v), 1e-9);
    const d = Math.hypot(positions[2 * v] - x, positions[2 * v + 1] - y);
    if (d - r <= slack && d / r < bestDistance) {
      best = v;
      bestDistance = d / r;
    }
  }
  return best;
};

describe('NodeGrid.nearest', () => {
  const { grid } = gridOf([[0, 0], [10, 0], [10.5, 0], [100, 100], [0, 100]]);
  const radius = (v) => (v === 2 ? 3 : 1);
  for (const [what, x, y, expected] of [
    ['a point inside a node', 0.2, -0.3, 0],
    ['a point at a far corner of the layout', 99.5, 100.4, 3],
    ['a point near no node', 50, 50, -1],
    ['a point just beyond a node, within the slack', 0, 101.4, 4],
    ['a point beyond the slack', 0, 101.6, -1],
    // Node 1 is nearer, but the point is deeper inside node 2 for node 2's size.
    ['of overlapping nodes, the one whose middle is nearest in its own size', 9.6, 0, 2],
    ['a point outside the layout, near a node on its edge', -0.9, 0, 0],
  ]) {
    test(what, () => assert.equal(grid.nearest(x, y, 5, radius, 0.5), expected));
  }

  test('finds what a scan of every node finds', () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 16807) % 2147483647;
      return seed / 2147483647;
    };
    const points = Array.from({ length: 2000 }, () => [random() * 400, random() * 300]);
    const { positions, grid: many } = gridOf(points);
    const radii = points.map(() => 0.5 + random() * 3);
    const radiusOf = (v) => radii[v];
    // Reach covers the largest radius and the slack, as the page asks for.
    for (let i = 0; i < 3000; i += 1) {
      const x = random() * 420 - 10;
      const y = random() * 320 - 10;
      assert.equal(many.nearest(x, y, 4, radiusOf, 0.5), byScan(positions, x, y, radiusOf, 0.5), `at (${x}, ${y})`);
    }
  });

  test('a graph of one node, or of nodes all in one place', () => {
    assert.equal(gridOf([[5, 5]]).grid.nearest(5, 5, 1, () => 1, 0), 0);
    assert.equal(gridOf([[5, 5], [5, 5], [5, 5]]).grid.nearest(5.5, 5, 1, () => 1, 0), 0);
  });
});
