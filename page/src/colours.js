// The page's colours: users pink and items blue, or one colour per group of similar nodes.

import { ITEM, USER } from './graph.js';

export const hex = (text) => [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));

export const KIND_COLOURS = ['#ec6f9d', '#5b8def', '#9a9fa8'];

// Edge colours by kind: similar users, similar items, user-item, other.
export const EDGE_COLOURS = ['#d6336c', '#2f66d0', '#8f959e', '#8f959e'];

// Distinct hues that read on white; a kind's groups past the palette share a pale grey.
export const GROUP_PALETTE = [
  '#4e79a7', '#f28e2b', '#59a14f', '#e15759', '#b07aa1', '#76b7b2', '#edc948', '#9c755f',
  '#ff9da7', '#2ca6a4',
];
export const SMALL_GROUP_COLOUR = '#c9ccd1';

// Items start half-way through the palette so that the largest groups of the two kinds differ.
export const groupColour = (kind, group) => {
  if (group < 0 || group >= GROUP_PALETTE.length) return SMALL_GROUP_COLOUR;
  const shift = kind === ITEM ? GROUP_PALETTE.length / 2 : 0;
  return GROUP_PALETTE[(group + shift) % GROUP_PALETTE.length];
};

// RGBA per node for the given mode ('groups' or 'kinds').
export const nodeColours = (graph, mode) => {
  const rgba = new Uint8Array(4 * graph.nodeCount);
  const kindRgb = KIND_COLOURS.map(hex);
  const groupRgb = [USER, ITEM].map((kind) =>
    [...GROUP_PALETTE.keys(), GROUP_PALETTE.length].map((g) => hex(groupColour(kind, g))));
  for (let v = 0; v < graph.nodeCount; v += 1) {
    const kind = graph.kinds[v];
    let rgb = kindRgb[Math.min(kind, 2)];
    if (mode === 'groups' && kind <= ITEM) {
      const group = graph.communities[v];
      rgb = groupRgb[kind][group >= 0 && group < GROUP_PALETTE.length ? group : GROUP_PALETTE.length];
    }
    rgba.set(rgb, 4 * v);
    rgba[4 * v + 3] = 255;
  }
  return rgba;
};
