// The 2D layer over the WebGL drawing: labels that fit without overlapping, the largest nodes
// first, and the highlight of one node with its neighbours. Labels are drawn as text on the
// canvas, never as markup.

import { ITEM } from './graph.js';

const FONT = '12px system-ui, "DejaVu Sans", sans-serif';
const BOLD = '600 13px system-ui, "DejaVu Sans", sans-serif';

// Rectangles already taken by labels, hashed into cells of 64 pixels.
class Occupied {
  constructor() {
    this.cells = new Map();
  }

  keys(x0, y0, x1, y1, visit) {
    for (let cy = Math.floor(y0 / 64); cy <= Math.floor(y1 / 64); cy += 1) {
      for (let cx = Math.floor(x0 / 64); cx <= Math.floor(x1 / 64); cx += 1) {
        if (visit(cx * 65536 + cy) === false) return false;
      }
    }
    return true;
  }

  free(box) {
    return this.keys(box[0], box[1], box[2], box[3], (key) => {
      for (const other of this.cells.get(key) ?? []) {
        if (box[0] < other[2] && other[0] < box[2] && box[1] < other[3] && other[1] < box[3]) {
          return false;
        }
      }
      return true;
    });
  }

  take(box) {
    this.keys(box[0], box[1], box[2], box[3], (key) => {
      if (!this.cells.has(key)) this.cells.set(key, []);
      this.cells.get(key).push(box);
    });
  }
}

const css = (rgba, offset, alpha) =>
  `rgb(${rgba[offset]} ${rgba[offset + 1]} ${rgba[offset + 2]} / ${alpha})`;

export class Overlay {
  constructor(canvas, graph) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.graph = graph;
  }

  // state: radii (CSS pixels at grow 1) and grow, colours (RGBA per node), order (nodes, largest
  // first), focus and found (nodes or -1), only (the group shown alone: members and a flag per
  // node in within, or null), picked (the selected nodes), lasso (its points so far, or null),
  // edgeShown(e), edgeColour(e) as CSS colour, maxLabels.
  draw(camera, dpr, state) {
    const { context: g, graph } = this;
    const width = this.canvas.width / dpr;
    const height = this.canvas.height / dpr;
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, width, height);
    const occupied = new Occupied();
    const sx = (v) => camera.toScreenX(graph.positions[2 * v]);
    const sy = (v) => camera.toScreenY(graph.positions[2 * v + 1]);
    const onScreen = (x, y, r) => x > -r && y > -r && x < width + r && y < height + r;
    const labelled = new Set();
    const radius = (v) => state.radii[v] * state.grow;

    const placeLabel = (v, font, force) => {
      const label = graph.labels[v];
      if (!label || labelled.has(v)) return;
      const x = sx(v);
      const y = sy(v);
      const r = radius(v);
      if (!onScreen(x, y, r)) return;
      g.font = font;
      const w = g.measureText(label).width;
      // Right of the node, else left of it, else above or below.
      const places = [[x + r + 4, y], [x - r - 4 - w, y], [x - w / 2, y - r - 10], [x - w / 2, y + r + 10]];
      const boxOf = ([left, middle]) => [left - 2, middle - 8, left + w + 2, middle + 8];
      const fits = (box) => box[0] >= 0 && box[2] <= width && occupied.free(box);
      const place = places.find((p) => fits(boxOf(p))) ?? (force ? places[0] : null);
      if (!place) return;
      occupied.take(boxOf(place));
      labelled.add(v);
      g.lineJoin = 'round';
      g.lineWidth = 3.5;
      g.strokeStyle = 'rgb(255 255 255 / 0.92)';
      g.fillStyle = '#1f2328';
      g.textBaseline = 'middle';
      g.strokeText(label, place[0], place[1]);
      g.fillText(label, place[0], place[1]);
    };

    const shape = (v, r) => {
      const x = sx(v);
      const y = sy(v);
      g.beginPath();
      if (graph.kinds[v] === ITEM) g.roundRect(x - r * 0.86, y - r * 0.86, r * 1.72, r * 1.72, r * 0.3);
      else g.arc(x, y, r, 0, 2 * Math.PI);
    };

    const node = (v, r, ring) => {
      shape(v, r);
      g.fillStyle = css(state.colours, 4 * v, 1);
      g.fill();
      g.lineWidth = ring ? 2.5 : 1.2;
      g.strokeStyle = ring ?? 'rgb(0 0 0 / 0.6)';
      g.stroke();
    };

    const { focus, found, only } = state;
    if (only && focus < 0) {
      // Fade the rest, then draw the group's edges, one path a colour, and its nodes.
      g.fillStyle = 'rgb(255 255 255 / 0.85)';
      g.fillRect(0, 0, width, height);
      const paths = new Map();
      for (const v of only.members) {
        graph.forEachIncident(v, (e, other) => {
          if (!state.edgeShown(e) || (only.within[other] && other < v)) return;
          const colour = state.edgeColour(e);
          if (!paths.has(colour)) paths.set(colour, new Path2D());
          const path = paths.get(colour);
          path.moveTo(sx(v), sy(v));
          path.lineTo(sx(other), sy(other));
        });
      }
      g.lineWidth = 1;
      for (const [colour, path] of paths) {
        g.strokeStyle = colour;
        g.stroke(path);
      }
      for (const v of only.members) node(v, Math.max(radius(v), 2.5), null);
    }
    if (focus >= 0) {
      // Fade what was drawn below, then draw the node's own edges, neighbours and labels.
      g.fillStyle = 'rgb(255 255 255 / 0.72)';
      g.fillRect(0, 0, width, height);
      const neighbours = [];
      g.lineWidth = 1.6;
      graph.forEachIncident(focus, (e, other) => {
        if (!state.edgeShown(e)) return;
        g.strokeStyle = state.edgeColour(e);
        g.beginPath();
        g.moveTo(sx(focus), sy(focus));
        g.lineTo(sx(other), sy(other));
        g.stroke();
        neighbours.push(other);
      });
      neighbours.sort((a, b) => radius(b) - radius(a));
      for (const v of neighbours) node(v, Math.max(radius(v), 3), null);
      node(focus, Math.max(radius(focus) * 1.3, 6), '#1f2328');
      // Labels go beside the lit nodes, not over them.
      for (const v of [focus, ...neighbours]) {
        const r = Math.max(radius(v) * (v === focus ? 1.3 : 1), v === focus ? 6 : 3) + 1;
        occupied.take([sx(v) - r, sy(v) - r, sx(v) + r, sy(v) + r]);
      }
      placeLabel(focus, BOLD, true);
      let budget = 60;
      for (const v of neighbours) {
        if (budget-- <= 0) break;
        placeLabel(v, FONT, false);
      }
    }
    // The selection in rings, the lasso being drawn as a dashed line.
    if (state.picked?.length) {
      // Many rings would hide what they ring: thinner and fainter the more there are.
      const many = state.picked.length > 200;
      g.lineWidth = many ? 1 : 2;
      g.strokeStyle = many ? 'rgb(31 35 40 / 0.45)' : '#1f2328';
      for (const v of state.picked) {
        if (!onScreen(sx(v), sy(v), 10)) continue;
        shape(v, Math.max(radius(v), 2) + (many ? 1.5 : 3));
        g.stroke();
      }
    }
    if (state.lasso?.length > 1) {
      g.setLineDash([5, 4]);
      g.lineWidth = 1.5;
      g.strokeStyle = '#2f66d0';
      g.beginPath();
      state.lasso.forEach(([x, y], i) => (i ? g.lineTo(x, y) : g.moveTo(x, y)));
      g.closePath();
      g.stroke();
      g.setLineDash([]);
    }
    if (found >= 0 && found !== focus) {
      shape(found, Math.max(radius(found) * 1.3, 6) + 4);
      g.lineWidth = 3;
      g.strokeStyle = '#e07000';
      g.stroke();
    }
    if (found >= 0) placeLabel(found, BOLD, true);
    if (focus >= 0) return;

    let placed = 0;
    let tried = 0;
    for (const v of state.order) {
      if (placed >= state.maxLabels || tried >= 4000) break;
      if (only && !only.within[v]) continue;
      const r = radius(v);
      if (!onScreen(sx(v), sy(v), r)) continue;
      tried += 1;
      const before = labelled.size;
      placeLabel(v, FONT, false);
      if (labelled.size > before) placed += 1;
    }
  }
}
