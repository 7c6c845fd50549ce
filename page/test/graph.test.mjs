import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Graph } from '../src/graph.js';
import { EDGE_LOOKS } from './edgeLooks.mjs';

// Two users (0, 1), two items (2, 3): similar users 0-1 at 0.5; similar items 2-3 at 0.25,
// 0.5, 0.5 and 0.75 (parallel edges stand for many); user-item edges 0-2, 1-3; no other edges.
const payload = {
  id: 'g',
  positions: new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]),
  kinds: new Uint8Array([0, 0, 1, 1]),
  communities: null,
  labels: ['a', 'b', 'c', 'd'],
  names: ['first', ['row_', 9, 2], 'last'],
  edgeKinds: ['among-users', 'among-items', 'user-item', 'other'],
  edgeLooks: EDGE_LOOKS,
  edgeCounts: [1, 4, 2, 0],
  ends: new Uint32Array([0, 1, 2, 3, 2, 3, 3, 2, 2, 3, 0, 2, 1, 3]),
  weights: new Float32Array([0.5, 0.25, 0.5, 0.5, 0.75]),
  leftOutEdges: 0,
};
const graph = new Graph(payload);

describe('Graph', () => {
  test('each kind of edge looks as the payload says', () => {
    assert.deepEqual(graph.edgeKinds.map((kind) => [kind.key, kind.name, kind.colour, kind.similarity]), [
      ['among-users', 'similar users', '#d6336c', true], ['among-items', 'similar items', '#2f66d0', true],
      ['user-item', 'user and item', '#8f959e', false], ['other', 'other edges', '#8f959e', false],
    ]);
    assert.deepEqual(graph.drawOrder, EDGE_LOOKS.drawOrder);
    assert.equal(graph.wideEdgesUpTo, 4000);
    // 30 / sqrt(count), within each kind's bounds; no edges at all fade least.
    for (const [k, count, opacity] of [[0, 0, 0.7], [0, 100, 0.7], [0, 10000, 0.3], [1, 1e6, 0.2],
      [2, 0, 0.35], [2, 10000, 0.3], [3, 1e8, 0.025]]) {
      assert.equal(graph.fade(k, count), opacity, `kind ${k}, ${count} edges`);
    }
  });

  test('firstAtLeast finds where the edges at or above a value start, within the kind', () => {
    for (const [kind, value, expected] of [
      [1, -Infinity, 1], [1, 0.1, 1], [1, 0.25, 1], [1, 0.3, 2], [1, 0.5, 2], [1, 0.6, 4],
      [1, 0.75, 4], [1, 0.8, 5], [1, Infinity, 5],
      [0, 0.5, 0], [0, 0.51, 1],
    ]) {
      assert.equal(graph.firstAtLeast(kind, value), expected, `kind ${kind} at ${value}`);
    }
  });

  test('each node lists its edges, its similar neighbours the most similar first', () => {
    assert.deepEqual(graph.similarNeighbours(2).map((n) => [n.node, n.weight]),
      [[3, 0.75], [3, 0.5], [3, 0.5], [3, 0.25]]);
    assert.deepEqual(graph.similarNeighbours(0), [{ node: 1, weight: 0.5 }]);
    assert.deepEqual([0, 1, 2, 3].map((v) => graph.userItemLinks(v)), [1, 1, 1, 1]);
    assert.deepEqual(Array.from(graph.degree), [2, 2, 5, 5]);
  });

  test('each node has its name from the runs of names', () => {
    assert.deepEqual([0, 1, 2, 3].map((v) => graph.nameOf(v)), ['first', 'row_9', 'row_10', 'last']);
    const runs = new Graph({ ...payload, names: [['row_', 0, 2], ['column_', 0, 2]] });
    assert.deepEqual([0, 1, 2, 3].map((v) => runs.nameOf(v)), ['row_0', 'row_1', 'column_0', 'column_1']);
  });

  test('an edge knows its kind and its other end', () => {
    assert.deepEqual([0, 1, 4, 5, 6].map((e) => graph.kindOfEdge(e)), [0, 1, 1, 2, 2]);
    assert.equal(graph.otherEnd(3, 3), 2);
    assert.equal(graph.otherEnd(3, 2), 3);
  });
});
