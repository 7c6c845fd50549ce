// The nodes a person picked by shift-click or lasso, and what the panel says of them: their
// kinds and groups, the nodes of the other kind most of them link to, and their rows as CSV.

import { ITEM, USER, kindName } from './graph.js';

// Whether (x, y) lies inside the polygon of points [[x, y], ...] (even-odd rule).
export const insidePolygon = (points, x, y) => {
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i, i += 1) {
    const [xi, yi] = points[i];
    const [xj, yj] = points[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
};

// Of the selected nodes: how many users and items, the groups of the mode they fall in (most
// members first), and the nodes of the other kind that the most of them link to through the
// user-item edges the page holds (most first, at most `most`).
export const summarise = (graph, nodes, mode, most = 10) => {
  const kinds = [0, 0, 0];
  const groups = new Map();
  const shared = new Map();
  const groupsOf = graph.groupsOf(mode);
  const first = graph.kindStart[graph.userItem];
  const last = graph.kindStart[graph.userItem + 1];
  for (const v of nodes) {
    const kind = Math.min(graph.kinds[v], 2);
    kinds[kind] += 1;
    if (groupsOf && kind <= ITEM && groupsOf[v] >= 0) {
      const key = `${kind} ${groupsOf[v]}`;
      groups.set(key, (groups.get(key) ?? 0) + 1);
    }
    graph.forEachIncident(v, (e, other) => {
      if (e >= first && e < last) shared.set(other, (shared.get(other) ?? 0) + 1);
    });
  }
  const byCount = (a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1);
  return {
    users: kinds[USER],
    items: kinds[ITEM],
    others: kinds[2],
    groups: [...groups].sort(byCount).map(([key, count]) => {
      const [kind, group] = key.split(' ').map(Number);
      return { kind, group, count };
    }),
    shared: [...shared].sort(byCount).slice(0, most).map(([node, count]) => ({ node, count })),
  };
};

// A text field as a spreadsheet reads it: quoted where it holds a quote, comma or line end, and
// one that a spreadsheet would take for a formula (=, +, -, @, tab or CR first) led by a ' so
// that it stays text: a label such as =cmd|' /C calc'!A0 must not run when the file is opened.
const csvField = (text) => {
  const safe = /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
  return /[",\r\n]/.test(safe) ? `"${safe.replaceAll('"', '""')}"` : safe;
};

// A layout coordinate to a hundredth of a point.
const coordinate = (value) => String(Math.round(value * 100) / 100);

// One line a node: its name in the document, its id in the data it was made from (the label,
// where no label file named it otherwise), kind, label, its group of similar nodes and its group
// by ratings as the legend numbers them (empty for none), its degree in the document and its
// place in the layout (points, y down).
export const selectionCsv = (graph, nodes) => ['name,id,kind,label,group,rating group,degree,x,y',
  ...nodes.map((v) => [
    csvField(graph.nameOf(v)), csvField(graph.idOf(v)), kindName(graph.kinds[v]), csvField(graph.labels[v]),
    graph.groupNumber('groups', v) ?? '', graph.groupNumber('ratings', v) ?? '',
    graph.totalDegree[v], coordinate(graph.positions[2 * v]), coordinate(graph.positions[2 * v + 1]),
  ].join(',')),
].join('\r\n') + '\r\n';

// The selection and every node one drawn edge away from it.
export const withNeighbours = (graph, nodes, edgeShown) => {
  const within = new Uint8Array(graph.nodeCount);
  for (const v of nodes) within[v] = 1;
  for (const v of nodes) {
    graph.forEachIncident(v, (e, other) => {
      if (edgeShown(e)) within[other] = 1;
    });
  }
  const members = [];
  for (let v = 0; v < graph.nodeCount; v += 1) if (within[v]) members.push(v);
  return { members, within };
};
