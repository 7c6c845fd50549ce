// The page's colours: users pink and items blue, or one colour per group of similar nodes. They
// come from the payload: the palette the pictures use too, and each kind of edge's colour.

import { ITEM, USER } from './graph.js';

export const hex = (text) => [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));

// An edge kind's colour (Graph.edgeKinds).
export const edgeColour = (kind) => kind.colour;

export const kindColour = (graph, kind) => graph.palette.kinds[Math.min(kind, 2)];

// A user's or an item's group of the mode by its number: its hue, the tint of its kind's
// smaller groups past those with a colour of their own, the colour of none for -1.
export const groupColour = (graph, mode, kind, group) => {
  const { groups, smaller, none } = graph.palette;
  if (group < 0) return none;
  const rank = group - graph.firstGroup(mode, kind);
  const hues = Math.min(groups[kind].length, graph.colouredGroups(mode, kind));
  return rank < hues ? groups[kind][rank] : smaller[kind];
};

// RGBA per node for the given mode ('groups', 'ratings' or 'kinds').
export const nodeColours = (graph, mode) => {
  const rgba = new Uint8Array(4 * graph.nodeCount);
  const kindRgb = [0, 1, 2].map((kind) => hex(kindColour(graph, kind)));
  // Per kind, by a group's place among its kind's: the hues, then the smaller groups' tint,
  // then none.
  const first = [USER, ITEM].map((kind) => graph.firstGroup(mode, kind));
  const groupRgb = [USER, ITEM].map((kind) => {
    const hues = Math.min(graph.palette.groups[kind].length, graph.colouredGroups(mode, kind));
    return [...Array(hues + 1).keys()].map((g) => first[kind] + g).concat(-1)
      .map((g) => hex(groupColour(graph, mode, kind, g)));
  });
  const groups = graph.groupsOf(mode);
  for (let v = 0; v < graph.nodeCount; v += 1) {
    const kind = graph.kinds[v];
    let rgb = kindRgb[Math.min(kind, 2)];
    if (groups && kind <= ITEM) {
      const group = groups[v];
      const table = groupRgb[kind];
      rgb = group < 0 ? table.at(-1) : table[Math.min(group - first[kind], table.length - 2)];
    }
    rgba.set(rgb, 4 * v);
    rgba[4 * v + 3] = 255;
  }
  return rgba;
};
