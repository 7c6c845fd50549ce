import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Graph } from '../src/graph.js';
import { EDGE_LOOKS } from './edgeLooks.mjs';
import { insidePolygon, selectionCsv, summarise, withNeighbours } from '../src/selection.js';

// Three users (0, 1, 2) and two items (3, 4): similar users 0-1; user-item edges 0-3, 1-3, 2-3,
// 1-4. Users 0 and 1 in group 1, user 2 in none; items in groups 2 and 3 (users' groups are
// numbered from 1, items' after them).
const payload = {
  id: 'g',
  positions: new Float32Array(10),
  kinds: new Uint8Array([0, 0, 0, 1, 1]),
  communities: new Int32Array([1, 1, -1, 2, 3]),
  communityGroups: { count: [1, 2], coloured: [1, 2] },
  labels: ['Ann', 'Bo, "the" second', 'Cy', 'Jazz', 'Folk'],
  names: [['row_', 0, 3], 'item "1", first', 'item 2'],
  edgeKinds: ['among-users', 'among-items', 'user-item', 'other'],
  edgeLooks: EDGE_LOOKS,
  edgeCounts: [1, 0, 4, 0],
  ends: new Uint32Array([0, 1, 0, 3, 1, 3, 2, 3, 1, 4]),
  weights: new Float32Array([0.9]),
  leftOutEdges: 0,
};
const graph = new Graph(payload);

describe('Selection', () => {
  test('a point is inside a polygon by the even-odd rule', () => {
    const square = [[0, 0], [10, 0], [10, 10], [0, 10]];
    const notch = [[0, 0], [10, 0], [10, 10], [5, 2], [0, 10]];
    for (const [polygon, x, y, inside] of [
      [square, 5, 5, true], [square, 11, 5, false], [square, -1, 5, false], [square, 5, 10.5, false],
      [notch, 5, 1, true], [notch, 5, 8, false], [notch, 9, 8, true],
    ]) {
      assert.equal(insidePolygon(polygon, x, y), inside, `(${x}, ${y}) in ${JSON.stringify(polygon)}`);
    }
  });

  test('the summary counts kinds and groups and the most shared nodes of the other kind', () => {
    const summary = summarise(graph, [0, 1, 2], 'groups');
    assert.deepEqual([summary.users, summary.items, summary.others], [3, 0, 0]);
    assert.deepEqual(summary.groups, [{ kind: 0, group: 1, count: 2 }]);
    assert.deepEqual(summary.shared, [{ node: 3, count: 3 }, { node: 4, count: 1 }]);
    assert.deepEqual(summarise(graph, [0, 1, 2], 'groups', 1).shared, [{ node: 3, count: 3 }]);
    assert.deepEqual(summarise(graph, [3, 4], 'kinds').groups, []);
  });

  test('the CSV holds each node\'s name, id, kind, label, both groups, degree in the document and place', () => {
    // The document has edges the page does not carry: the degrees count them. Its data
    // references are ids, and a node without one has its label as its id.
    const placed = new Graph({
      ...payload,
      ids: [null, '1017', null, null, 'tt 9'],
      positions: new Float32Array([0, 0, -12.126, 3.5, 0, 0, 1 / 3, 1e6, 2, -0.004]),
      ratingCommunities: new Int32Array([2, 1, 1, -1, 4]),
      ratingCommunityGroups: { count: [2, 2], coloured: [2, 2] },
      degrees: new Uint32Array([3, 40, 1, 3, 2]),
    });
    assert.equal(selectionCsv(placed, [1, 3, 4, 2]), [
      'name,id,kind,label,group,rating group,degree,x,y',
      'row_1,1017,user,"Bo, ""the"" second",1,1,40,-12.13,3.5',
      '"item ""1"", first",Jazz,item,Jazz,2,,3,0.33,1000000',
      'item 2,tt 9,item,Folk,3,4,2,2,0',
      'row_2,Cy,user,Cy,,1,1,0,0',
      ''].join('\r\n'));
    // Without the degrees in the payload, those of the edges it carries.
    assert.equal(selectionCsv(graph, [3]).split('\r\n')[1], '"item ""1"", first",Jazz,item,Jazz,2,,3,0,0');
  });

  test('a field a spreadsheet would run as a formula is led by a quote mark, and stays text', () => {
    const labels = ["=cmd|' /C calc'!A0", '@SUM(A1:A9)', '+1', '-2', '\tTab', '\rCR', '=A1,"x"', 'a=b', "'quoted"];
    const hostile = new Graph({
      id: 'h',
      positions: new Float32Array(2 * labels.length),
      kinds: new Uint8Array(labels.length).fill(1),
      communities: null,
      labels,
      ids: labels,
      names: ['=HYPERLINK("x")', ['column_', 1, labels.length - 1]],
      edgeKinds: ['among-users', 'among-items', 'user-item', 'other'],
      edgeLooks: EDGE_LOOKS,
      edgeCounts: [0, 0, 0, 0],
      ends: new Uint32Array(0),
      weights: new Float32Array(0),
      leftOutEdges: 0,
    });
    const rows = selectionCsv(hostile, [...labels.keys()]).split('\r\n');
    // Each label stands as the id too.
    const withIds = (line) => {
      const [name, label] = line.split(',item,');
      return `${name},${label},item,${label}`;
    };
    assert.deepEqual(rows.slice(1, -1).map((row) => row.replace(/(,[^,]*){5}$/, '')), [
      `"'=HYPERLINK(""x"")",item,'=cmd|' /C calc'!A0`,
      "column_1,item,'@SUM(A1:A9)",
      "column_2,item,'+1",
      "column_3,item,'-2",
      "column_4,item,'\tTab",
      `column_5,item,"'\rCR"`,
      `column_6,item,"'=A1,""x"""`,
      'column_7,item,a=b',
      "column_8,item,'quoted",
    ].map(withIds));
  });

  test('the neighbours are those of the edges drawn', () => {
    assert.deepEqual(withNeighbours(graph, [0], () => true).members, [0, 1, 3]);
    assert.deepEqual(withNeighbours(graph, [0], (e) => e === 0).members, [0, 1]);
    assert.deepEqual(withNeighbours(graph, [4], () => true).members, [1, 4]);
  });
});
