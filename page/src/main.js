// The viewer page: reads the packed graph, draws it with WebGL and a 2D layer of labels, and
// repaints only when something changed. For tests and benchmarks #stage carries what the last
// frame drew: data-drawn-edges, data-complete ("false" while a large layer is still being
// drawn, a part a frame), data-frames, data-view ("k tx ty": layout point (x, y) shows at
// stage pixel (x * k + tx, y * k + ty)), data-selected, data-alone-drawn (of the nodes shown
// alone, those the overlay's picture of them drew: those in its area).

import { Camera } from './camera.js';
import { edgeColour, hex, nodeColours } from './colours.js';
import { Graph, kindName } from './graph.js';
import { Overlay } from './overlay.js';
import {
  buildColours, buildEdgeToggles, buildSearch, buildSlider, formatCount, plural, shortLabel,
  showDetails, showSelection,
} from './panel.js';
import { insidePolygon, selectionCsv, summarise, withNeighbours } from './selection.js';
import { NodeGrid } from './picking.js';
import { PaintLoop } from './paintLoop.js';
import { PointerGestures, capturePointer } from './pointer.js';
import { readPayload } from './payload.js';
import { Renderer } from './renderer.js';

// Of layers too large to draw in one frame, what one frame draws.
const EDGES_A_FRAME = 50000;

const dataElement = document.getElementById('graph-data');
const graph = new Graph(readPayload(dataElement));
dataElement.remove();

const byId = (id) => document.getElementById(id);
const stage = byId('stage');
const glCanvas = byId('edges-layer');
const labelCanvas = byId('labels-layer');
const tooltip = byId('tooltip');
const camera = new Camera(graph.bounds);
const renderer = Renderer.create(glCanvas, graph);
const overlay = new Overlay(labelCanvas, graph);
const grid = new NodeGrid(graph);
const n = graph.nodeCount;

const kinds = graph.edgeKinds;
const view = {
  shown: kinds.map((_, k) => k !== graph.userItem || graph.kindSize(k) <= graph.userItemHiddenAbove),
  threshold: -Infinity,
  starts: graph.kindStart.slice(0, kinds.length),
  mode: graph.communities ? 'groups' : graph.ratingCommunities ? 'ratings' : 'kinds',
  // The legend's group shown alone: its nodes and a flag per node, or null.
  only: null,
  // The nodes picked by shift-click or lasso, in the order picked, and a flag per node.
  selection: [],
  picked: new Uint8Array(n),
  lasso: null,
  hover: -1,
  selected: -1,
  found: -1,
  radii: new Float32Array(n),
  drawnDegree: new Uint32Array(n),
  order: new Uint32Array(n),
  colours: null,
  // Counts the changes of the edges shown, the node colours and sizes.
  looks: 0,
};

// The more edges, the fainter each, so that where many meet reads darker rather than solid.
const edgeAlpha = graph.fade;

const edgeShown = (e) => {
  const k = graph.kindOfEdge(e);
  return view.shown[k] && e >= view.starts[k];
};

const edgeColourCss = kinds.map((kind) => {
  const [r, g, b] = hex(edgeColour(kind));
  return `rgb(${r} ${g} ${b} / 0.85)`;
});

// Size by degree over the edges shown, so that what stands out is what one sees.
const updateSizes = () => {
  const degree = new Uint32Array(n);
  const { ends } = graph;
  kinds.forEach((_, k) => {
    if (!view.shown[k]) return;
    for (let i = 2 * view.starts[k]; i < 2 * graph.kindStart[k + 1]; i += 1) degree[ends[i]] += 1;
  });
  let most = 1;
  for (const d of degree) most = Math.max(most, d);
  // The space a node has when the whole graph shows sets the scale.
  const { minX, minY, maxX, maxY } = graph.bounds;
  const area = Math.max((maxX - minX) * (maxY - minY), 1) * camera.fitK * camera.fitK;
  const spacing = Math.sqrt(area / Math.max(n, 1));
  const base = Math.min(6, Math.max(1.5, spacing * 0.14));
  const extra = base * 1.6;
  for (let v = 0; v < n; v += 1) view.radii[v] = base + extra * Math.sqrt(degree[v] / most);
  view.drawnDegree = degree;
  view.order = Uint32Array.from(view.order.keys()).sort((a, b) => view.radii[b] - view.radii[a]);
  renderer?.setNodeRadii(view.radii);
  view.looks += 1;
};

const updateColours = () => {
  view.colours = nodeColours(graph, view.mode);
  renderer?.setNodeColours(view.colours);
  view.looks += 1;
};

let updateCounts = () => {};
const updateThreshold = (value) => {
  view.threshold = value;
  kinds.forEach((kind, k) => {
    view.starts[k] = kind.similarity && value > -Infinity
      ? graph.firstAtLeast(k, Math.fround(value)) : graph.kindStart[k];
  });
  updateCounts(view.starts);
};

// The edge layers the view shows, from the bottom up, for the renderer.
const bottomUp = graph.drawOrder
  .map((key) => kinds.findIndex((kind) => kind.key === key)).filter((k) => k >= 0);
const layersNow = () => bottomUp.filter((k) => view.shown[k]).map((k) => {
  const start = view.starts[k];
  const end = graph.kindStart[k + 1];
  const rgb = hex(edgeColour(kinds[k])).map((c) => c / 255);
  return {
    start, end, colour: [...rgb, edgeAlpha(k, end - start)],
    useNodeColour: view.mode !== 'kinds' && kinds[k].similarity,
    // Wide lines cost several times what hairlines do in a software renderer: only for a
    // few thousand similarity edges.
    width: kinds[k].similarity && end - start <= graph.wideEdgesUpTo
      ? Math.min(2.2, Math.max(1, 2.6 - 0.4 * Math.log10(end - start + 1))) : 0,
  };
});
const updateLayers = () => {
  renderer?.setLayers(layersNow());
  view.looks += 1;
};

// Repaint on demand: at most once a frame, the WebGL layer only when what it shows changed.
let frames = 0;
const paint = (changed) => {
  const dpr = window.devicePixelRatio || 1;
  let complete = true;
  const drew = changed.gl && renderer;
  if (drew) {
    const frame = renderer.draw(camera, dpr, EDGES_A_FRAME);
    complete = frame.complete;
    frames += 1;
    stage.dataset.drawnEdges = String(frame.drawn);
    stage.dataset.frames = String(frames);
    stage.dataset.complete = String(complete);
  }
  if (changed.labels) {
    overlay.draw(camera, dpr, {
      radii: view.radii,
      grow: camera.nodeScale(),
      colours: view.colours,
      order: view.order,
      focus: view.hover >= 0 ? view.hover : view.selected,
      found: view.found,
      only: view.only,
      picked: view.selection,
      lasso: view.lasso,
      edgeShown,
      edgeColour: (e) => edgeColourCss[graph.kindOfEdge(e)],
      maxLabels: Math.max(12, Math.round((camera.width * camera.height) / 9000)),
      looks: view.looks,
    });
  }
  // Only a frame drawn in this task is still there to copy.
  if (saveWanted && complete && (drew || !renderer)) {
    saveWanted = false;
    savePicture();
  }
  stage.dataset.view = `${camera.k} ${camera.tx} ${camera.ty}`;
  stage.dataset.aloneDrawn = view.only ? String(overlay.alone?.drawn ?? 0) : '';
  stage.dataset.selected = String(view.selected);
  // The heavy layers go on drawing, a part a frame.
  if (!complete) invalidate(true, false);
};
const loop = new PaintLoop(paint, (callback) => requestAnimationFrame(callback));
const invalidate = (gl = true, labels = true) => loop.invalidate(gl, labels);

const resize = () => {
  const dpr = window.devicePixelRatio || 1;
  const { width, height } = stage.getBoundingClientRect();
  for (const canvas of [glCanvas, labelCanvas]) {
    canvas.width = Math.max(1, Math.round(width * dpr));
    canvas.height = Math.max(1, Math.round(height * dpr));
  }
  const tools = byId('tools');
  camera.resize(width, height, tools.offsetTop + tools.offsetHeight);
};

// The node under stage pixel (sx, sy), or -1.
const nodeAt = (sx, sy) => {
  const [x, y] = camera.toWorld(sx, sy);
  const grow = camera.nodeScale();
  const reach = (14 * grow + 4) / camera.k;
  return grid.nearest(x, y, reach, (v) => (view.radii[v] * grow) / camera.k, 3 / camera.k);
};

const select = (v) => {
  view.selected = v;
  showDetails(graph, v, (other) => centreOn(other), (mode, kind, group) => chooseGroup(mode, kind, group));
  invalidate(false);
};

const centreOn = (v) => {
  view.found = v;
  camera.centreOn(graph.positions[2 * v], graph.positions[2 * v + 1],
    Math.max(camera.k, camera.fitK * 3));
  select(v);
  invalidate();
};

const showTooltip = (v, sx, sy) => {
  tooltip.hidden = v < 0;
  if (v < 0) return;
  const facts = document.createElement('div');
  facts.className = 'facts';
  // What the drawing shows of it: the edges drawn, not those hidden.
  const drawn = view.drawnDegree[v];
  facts.textContent = `${kindName(graph.kinds[v])} · ${plural(drawn, 'edge drawn', 'edges drawn')}` +
    (drawn === graph.totalDegree[v] ? '' : ` of ${formatCount(graph.totalDegree[v])}`);
  tooltip.replaceChildren(document.createTextNode(shortLabel(graph.labels[v])), facts);
  const { width, height } = stage.getBoundingClientRect();
  tooltip.style.left = `${Math.min(sx + 14, width - tooltip.offsetWidth - 4)}px`;
  tooltip.style.top = `${Math.min(sy + 14, height - tooltip.offsetHeight - 4)}px`;
};

const setHover = (v, sx, sy) => {
  showTooltip(v, sx, sy);
  labelCanvas.classList.toggle('pointing', v >= 0);
  if (v === view.hover) return;
  view.hover = v;
  invalidate(false);
};

// Pointer: drag pans, a click (a press that hardly moved) picks, hovering lights up.
const updateSelection = () => {
  showSelection(graph, view.selection, summarise(graph, view.selection, view.mode), view.mode);
  stage.dataset.selection = String(view.selection.length);
  invalidate(false);
};
const pick = (nodes) => {
  for (const v of nodes) {
    if (!view.picked[v]) view.selection.push(v);
    view.picked[v] = 1;
  }
  updateSelection();
};
const unpick = (v) => {
  view.picked[v] = 0;
  view.selection = view.selection.filter((u) => u !== v);
  updateSelection();
};

const gestures = new PointerGestures({
  hover: (sx, sy) => setHover(nodeAt(sx, sy), sx, sy),
  leave: () => setHover(-1, 0, 0),
  // Shift and a drag draws a lasso instead of panning; shift and a click picks one node.
  lasso: (points) => {
    view.lasso = points;
    invalidate(false);
  },
  lassoEnd: (points) => {
    const inside = [];
    for (let v = 0; v < n; v += 1) {
      const x = camera.toScreenX(graph.positions[2 * v]);
      const y = camera.toScreenY(graph.positions[2 * v + 1]);
      if (insidePolygon(points, x, y)) inside.push(v);
    }
    view.lasso = null;
    pick(inside);
  },
  panStart: (sx, sy) => {
    labelCanvas.classList.add('panning');
    setHover(-1, sx, sy);
  },
  pan: (dx, dy) => {
    camera.pan(dx, dy);
    invalidate();
  },
  click: (sx, sy, shift) => {
    const v = nodeAt(sx, sy);
    if (shift && v >= 0) {
      if (view.picked[v]) unpick(v);
      else pick([v]);
    } else {
      view.found = -1;
      select(v);
    }
  },
  end: () => {
    view.lasso = null;
    labelCanvas.classList.remove('panning');
  },
  zoom: (sx, sy, factor) => {
    camera.zoomAt(sx, sy, factor);
    setHover(-1, sx, sy);
    invalidate();
  },
});
capturePointer(labelCanvas, gestures);

const zoomCentre = (factor) => {
  camera.zoomAt(camera.width / 2, camera.height / 2, factor);
  invalidate();
};
byId('zoom-in').addEventListener('click', () => zoomCentre(1.6));
byId('zoom-out').addEventListener('click', () => zoomCentre(1 / 1.6));
byId('fit').addEventListener('click', () => {
  camera.fit();
  invalidate();
});
const closeDetails = () => {
  view.found = -1;
  select(-1);
};
byId('details-close').addEventListener('click', closeDetails);
byId('selection-csv').addEventListener('click', () => {
  // Made in the page: no request.
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([selectionCsv(graph, view.selection)], { type: 'text/csv' }));
  link.download = `${graph.id || 'graph'}-selection.csv`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
byId('selection-neighbours').addEventListener('click', () => {
  view.only = withNeighbours(graph, view.selection, edgeShown);
  stage.dataset.only = `selection ${view.only.members.length}`;
  invalidate(false);
});
byId('selection-clear').addEventListener('click', () => {
  for (const v of view.selection) view.picked[v] = 0;
  view.selection = [];
  view.only = null;
  stage.dataset.only = '';
  updateSelection();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') closeDetails();
  // + and - zoom, unless they are being typed.
  if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.key === '+' || event.key === '=') zoomCentre(1.6);
  else if (event.key === '-' || event.key === '_') zoomCentre(1 / 1.6);
});

// The view as a picture, without blocking the page: the frame is drawn anew a part a frame as
// any frame is, and once it is whole it is copied at once, before the browser may clear it, with
// the labels on top; the browser encodes the PNG off the page's thread.
let saveWanted = false;
const savePicture = () => {
  const picture = document.createElement('canvas');
  picture.width = glCanvas.width;
  picture.height = glCanvas.height;
  const g = picture.getContext('2d');
  g.fillStyle = '#fff';
  g.fillRect(0, 0, picture.width, picture.height);
  if (renderer) g.drawImage(glCanvas, 0, 0);
  g.drawImage(labelCanvas, 0, 0);
  picture.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${graph.id || 'graph'}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    byId('save-png').disabled = false;
  }, 'image/png');
};
byId('save-png').addEventListener('click', () => {
  saveWanted = true;
  byId('save-png').disabled = true;
  invalidate();
});

byId('title').textContent = graph.id || 'Graph';
const kindCounts = [0, 0, 0];
for (const kind of graph.kinds) kindCounts[Math.min(kind, 2)] += 1;
const summary = [['user', 'users'], ['item', 'items'], ['other node', 'other nodes']]
  .map((noun, kind) => (kindCounts[kind] ? plural(kindCounts[kind], ...noun) : null)).filter(Boolean);
byId('summary').textContent = `${summary.join(' · ') || 'No nodes'}\n${plural(graph.edgeCount, 'edge', 'edges')}`;

updateCounts = buildEdgeToggles(graph, view.shown, (k, shown) => {
  view.shown[k] = shown;
  updateLayers();
  updateSizes();
  invalidate();
});
buildSlider(graph, (value) => {
  updateThreshold(value);
  updateLayers();
  updateSizes();
  invalidate();
});
// Shows a group alone from a node's details, as its line in the legend does.
const chooseGroup = buildColours(graph, view.mode, (mode) => {
  view.mode = mode;
  if (view.selection.length) updateSelection();
  updateColours();
  updateLayers();
  invalidate();
}, (kind, group) => {
  if (kind < 0) {
    view.only = null;
  } else {
    const members = graph.membersOf(view.mode, kind, group);
    const within = new Uint8Array(n);
    for (const v of members) within[v] = 1;
    view.only = { members, within, withOutside: true };
  }
  stage.dataset.only = view.only ? `${kind} ${group} ${view.only.members.length}` : '';
  invalidate(false);
});
buildSearch(graph, centreOn);

updateThreshold(-Infinity);
updateColours();
updateLayers();
if (!renderer) byId('no-webgl').hidden = false;
resize();
camera.fit();
updateSizes();
new ResizeObserver(() => {
  resize();
  invalidate();
}).observe(stage);
loop.frame();
