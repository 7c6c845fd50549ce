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

// The picture of the nodes shown alone is at most this many pixels across, and serves views
// that magnify it up to this much (or shrink it as much).
const ALONE_MOST_PIXELS = 4096;
const ALONE_MOST_MAGNIFIED = 2;

// Many nodes at once, set pixel by pixel into the picture: a software canvas takes about ten
// microseconds a filled disc, this well under one. Users are discs and items squares, each with
// a darker rim, none smoothed (the picture serves while the person moves about; the nodes a
// person points at are drawn smooth above it).
const rasterNodes = (g, graph, nodes, px, py, radius, colours) => {
  const { width, height } = g.canvas;
  const image = g.getImageData(0, 0, width, height);
  const pixels = new Uint32Array(image.data.buffer);
  const rgba = (r, gr, b) => (255 << 24 | b << 16 | gr << 8 | r) >>> 0;
  for (const v of nodes) {
    const r = radius(v);
    const x = Math.round(px(v));
    const y = Math.round(py(v));
    const reach = Math.max(1, Math.round(r));
    const fill = rgba(colours[4 * v], colours[4 * v + 1], colours[4 * v + 2]);
    const rim = rgba(colours[4 * v] * 0.4, colours[4 * v + 1] * 0.4, colours[4 * v + 2] * 0.4);
    const square = graph.kinds[v] === ITEM;
    const side = square ? Math.max(1, Math.round(r * 0.86)) : reach;
    for (let dy = -side; dy <= side; dy += 1) {
      const row = y + dy;
      if (row < 0 || row >= height) continue;
      const half = square ? side : Math.round(Math.sqrt(Math.max(0, reach * reach - dy * dy)));
      const from = Math.max(0, x - half);
      const to = Math.min(width - 1, x + half);
      const edge = dy === -side || dy === side;
      for (let column = from; column <= to; column += 1) {
        pixels[row * width + column] = edge || column === x - half || column === x + half ? rim : fill;
      }
    }
  }
  g.putImageData(image, 0, 0);
};

export class Overlay {
  constructor(canvas, graph) {
    this.canvas = canvas;
    // On a canvas the browser keeps in memory: a software renderer on its GPU takes seconds
    // for the thousands of shapes a selection rings.
    this.context = canvas.getContext('2d', { willReadFrequently: true });
    this.graph = graph;
    // The picture of the nodes shown alone, made for a view: its canvas, its area and scale,
    // what it is of, and how many nodes it drew.
    this.alone = null;
  }

  // Whether the picture of the nodes shown alone serves the view: made for the same nodes and
  // looks, it covers what of the graph the view shows, at no more than twice nor less than half
  // the view's scale.
  serves(picture, view, state) {
    if (!picture || picture.only !== state.only || picture.looks !== state.looks) return false;
    const magnified = (view.k * view.dpr) / picture.k;
    if (magnified > ALONE_MOST_MAGNIFIED || magnified < 1 / ALONE_MOST_MAGNIFIED) return false;
    const { minX, minY, maxX, maxY } = this.graph.bounds;
    const x0 = Math.max(-view.tx / view.k, minX);
    const y0 = Math.max(-view.ty / view.k, minY);
    const x1 = Math.min((view.width - view.tx) / view.k, maxX);
    const y1 = Math.min((view.height - view.ty) / view.k, maxY);
    const { area } = picture;
    return x0 >= area.x0 && y0 >= area.y0 && x1 <= area.x1 && y1 <= area.y1;
  }

  // A picture of the nodes shown alone and their edges, of the view and half of it again on
  // every side, within the graph's bounds, at the view's device pixels: zoom steps and drags
  // within it cost a copy, and what it draws is what is in its area, not every member. Drawn in
  // the page's thread, on a canvas the browser keeps in memory, which a software renderer fills
  // far sooner than one on its GPU.
  aloneFor(view, state) {
    const { graph } = this;
    const { minX, minY, maxX, maxY } = graph.bounds;
    const w = view.width / view.k;
    const h = view.height / view.k;
    const left = -view.tx / view.k;
    const top = -view.ty / view.k;
    const grow = state.grow;
    let most = 0;
    for (const v of state.only.members) most = Math.max(most, state.radii[v]);
    const pad = (most * grow + 4) / view.k;
    const area = {
      x0: Math.max(left - w / 2, minX - pad), y0: Math.max(top - h / 2, minY - pad),
      x1: Math.min(left + 1.5 * w, maxX + pad), y1: Math.min(top + 1.5 * h, maxY + pad),
    };
    const span = Math.max(area.x1 - area.x0, area.y1 - area.y0, 1e-9);
    const k = Math.min(view.k * view.dpr, ALONE_MOST_PIXELS / span);
    const canvas = this.alone?.canvas ?? document.createElement('canvas');
    canvas.width = Math.max(1, Math.ceil((area.x1 - area.x0) * k));
    canvas.height = Math.max(1, Math.ceil((area.y1 - area.y0) * k));
    const g = canvas.getContext('2d', { willReadFrequently: true });
    // Device pixels of the picture; node sizes as the view shows them.
    const scale = k / view.k;
    const { positions } = graph;
    const px = (v) => (positions[2 * v] - area.x0) * k;
    const py = (v) => (positions[2 * v + 1] - area.y0) * k;
    const radius = (v) => Math.max(state.radii[v] * grow, 2.5) * scale;
    const { only } = state;
    const inside = [];
    const here = new Uint8Array(graph.nodeCount);
    for (const v of only.members) {
      const x = positions[2 * v];
      const y = positions[2 * v + 1];
      if (x < area.x0 || x > area.x1 || y < area.y0 || y > area.y1) continue;
      inside.push(v);
      here[v] = 1;
    }
    // Edges with an end in the area, one path a colour; one between two nodes there once.
    const paths = new Map();
    for (const v of inside) {
      graph.forEachIncident(v, (e, other) => {
        if (!state.edgeShown(e)) return;
        if (only.within[other] ? here[other] && other < v : !only.withOutside) return;
        const colour = state.edgeColour(e);
        if (!paths.has(colour)) paths.set(colour, new Path2D());
        const path = paths.get(colour);
        path.moveTo(px(v), py(v));
        path.lineTo(px(other), py(other));
      });
    }
    g.lineWidth = scale;
    for (const [colour, path] of paths) {
      g.strokeStyle = colour;
      g.stroke(path);
    }
    rasterNodes(g, graph, inside, px, py, radius, state.colours);
    return { canvas, area, k, only, looks: state.looks, drawn: inside.length };
  }

  // state: radii (CSS pixels at grow 1) and grow, colours (RGBA per node), order (nodes, largest
  // first), focus and found (nodes or -1), only (the nodes shown alone: members, a flag per node
  // in within, and withOutside, whether their edges to other nodes show too; or null), picked (the selected nodes), lasso (its points so far, or null),
  // edgeShown(e), edgeColour(e) as CSS colour, maxLabels, looks (a number that changes with the
  // edges shown, the node colours and sizes).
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
      // Fade the rest, then show the picture of the nodes shown alone, made anew when it no
      // longer serves the view.
      g.fillStyle = 'rgb(255 255 255 / 0.85)';
      g.fillRect(0, 0, width, height);
      const view = { k: camera.k, tx: camera.tx, ty: camera.ty, width, height, dpr };
      if (!this.serves(this.alone, view, state)) this.alone = this.aloneFor(view, state);
      const { canvas, area, k } = this.alone;
      g.drawImage(canvas, camera.toScreenX(area.x0), camera.toScreenY(area.y0),
        (canvas.width / k) * camera.k, (canvas.height / k) * camera.k);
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
      // Many rings would hide what they ring: thinner and fainter the more there are. One path
      // for all of them, of those in view.
      const many = state.picked.length > 200;
      g.lineWidth = many ? 1 : 2;
      g.strokeStyle = many ? 'rgb(31 35 40 / 0.45)' : '#1f2328';
      const rings = new Path2D();
      for (const v of state.picked) {
        const x = sx(v);
        const y = sy(v);
        if (!onScreen(x, y, 10)) continue;
        const r = Math.max(radius(v), 2) + (many ? 1.5 : 3);
        if (graph.kinds[v] === ITEM) {
          rings.roundRect(x - r * 0.86, y - r * 0.86, r * 1.72, r * 1.72, r * 0.3);
        } else {
          rings.moveTo(x + r, y);
          rings.arc(x, y, r, 0, 2 * Math.PI);
        }
      }
      g.stroke(rings);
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
