// The edge looks a payload carries (view/looks/EdgeLooks.h), for the tests' own payloads.
export const EDGE_LOOKS = {
  names: ['similar users', 'similar items', 'user and item', 'other edges'],
  colours: ['#d6336c', '#2f66d0', '#8f959e', '#8f959e'],
  drawOrder: ['user-item', 'other', 'among-items', 'among-users'],
  wideEdgesUpTo: 4000,
  fadeScale: 30,
  similarityFade: [0.2, 0.7],
  otherFade: [0.025, 0.35],
};
