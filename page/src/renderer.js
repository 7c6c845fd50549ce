// Draws the edges and nodes with WebGL 2 (the shader programs are in programs/): every drawn
// edge sits once in one buffer of node indices, each kind a range of it, so showing, hiding or
// thresholding edges is a change of range and costs no upload. Tens of thousands of
// hairlines take seconds in a software renderer: they go into an offscreen picture of an area
// around the view, a part a frame, while the last whole picture stands in, and a picture serves
// the zoom steps and drags that stay within its area and near its scale. A software renderer
// fills every pixel of a line, so what a frame draws is counted in pixels as well as in lines,
// and a picture of part of the graph holds only the edges with an end in its area: zoomed in, a
// frame stays as quick as at the whole graph and the picture is whole sooner. What changed is
// known from what the page calls (layers, node colours and sizes) and from the camera's
// numbers, so a frame in which nothing changed costs nothing.

import { Hairlines } from './programs/hairlines.js';
import { Nodes } from './programs/nodes.js';
import { Picture } from './programs/picture.js';
import { WideEdges } from './programs/wideEdges.js';

// Hairline layers above this many edges go into the offscreen picture.
const HEAVY_LAYER = 50000;
// A picture is at most this many pixels across, and serves views that magnify it up to this
// much (or shrink it as much): a zoom step or a drag within it costs no drawing of the heavy
// layers.
const PICTURE_MOST_PIXELS = 4096;
const PICTURE_MOST_MAGNIFIED = 2;
// A line costs as much to set up as this many of its pixels cost to fill, in SwiftShader.
const PIXELS_A_LINE = 25;
// A picture whose lines' pixels would cost more than this many lines, and more than setting up
// its lines does, is drawn at a lower resolution, down to the magnification a picture serves:
// long faint lines (all the user-item edges) magnified read as they do sharp.
const PICTURE_MOST_COST = 2000000;
// What a frame draws of a picture is the budget times a pace within these bounds, which the
// GPU's progress sets, with at most this many parts drawn and not yet done.
const PARTS_WAITING = 2;
const PACE_LEAST = 0.5;
const PACE_MOST = 8;
const PACE_STEP = 1.25;

// The length of segment (ax, ay)-(bx, by) within the rectangle [x0, x1] x [y0, y1]
// (Liang-Barsky clipping), in the units of the coordinates. It allocates nothing: it runs for
// many of the heavy edges when a picture starts.
export const lengthWithin = (ax, ay, bx, by, { x0, y0, x1, y1 }) => {
  const dx = bx - ax;
  const dy = by - ay;
  let t0 = 0;
  let t1 = 1;
  if (dx === 0) {
    if (ax < x0 || ax > x1) return 0;
  } else {
    const a = (x0 - ax) / dx;
    const b = (x1 - ax) / dx;
    t0 = Math.max(t0, Math.min(a, b));
    t1 = Math.min(t1, Math.max(a, b));
  }
  if (dy === 0) {
    if (ay < y0 || ay > y1) return 0;
  } else {
    const a = (y0 - ay) / dy;
    const b = (y1 - ay) / dy;
    t0 = Math.max(t0, Math.min(a, b));
    t1 = Math.min(t1, Math.max(a, b));
  }
  return t1 > t0 ? (t1 - t0) * Math.sqrt(dx * dx + dy * dy) : 0;
};

// Where the view is: the camera's numbers, its node scale and the canvas in device pixels.
const viewOf = (camera, canvas, dpr) => ({
  k: camera.k, tx: camera.tx, ty: camera.ty, grow: camera.nodeScale(),
  width: canvas.width, height: canvas.height, dpr,
});
const sameView = (a, b) => a !== null && b !== null && a.k === b.k && a.tx === b.tx &&
  a.ty === b.ty && a.grow === b.grow && a.width === b.width && a.height === b.height;

// Where layout point p shows in clip space: p * scale + offset; pixel is one CSS pixel.
const projection = ({ k, tx, ty, width, height, dpr }) => {
  const cssWidth = width / dpr;
  const cssHeight = height / dpr;
  return {
    scale: [(2 * k) / cssWidth, (-2 * k) / cssHeight],
    offset: [(2 * tx) / cssWidth - 1, 1 - (2 * ty) / cssHeight],
    pixel: [2 / cssWidth, 2 / cssHeight],
  };
};

export class Renderer {
  // Null when the browser offers no WebGL 2.
  static create(canvas, graph) {
    const gl = canvas.getContext('webgl2', {
      alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: false,
    });
    return gl ? new Renderer(gl, graph) : null;
  }

  constructor(gl, graph) {
    this.gl = gl;
    this.graph = graph;
    // Premultiplied blending for all that is drawn, the offscreen pictures' first parts included.
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    const buffer = (target, data, usage = gl.STATIC_DRAW) => {
      const b = gl.createBuffer();
      gl.bindBuffer(target, b);
      gl.bufferData(target, data, usage);
      return b;
    };
    const n = graph.nodeCount;
    const positions = buffer(gl.ARRAY_BUFFER, graph.positions);
    this.colourBuffer = buffer(gl.ARRAY_BUFFER, new Uint8Array(4 * n), gl.DYNAMIC_DRAW);
    this.radiusBuffer = buffer(gl.ARRAY_BUFFER, new Float32Array(n), gl.DYNAMIC_DRAW);
    const shapes = buffer(gl.ARRAY_BUFFER, graph.kinds);
    const ends = buffer(gl.ELEMENT_ARRAY_BUFFER, graph.ends);
    this.hairlines = new Hairlines(gl, { positions, colours: this.colourBuffer, ends });
    this.positionBuffer = positions;
    // The heavy layers' edges with an end within the pending picture's area, made when the
    // area leaves some out.
    this.nearLines = null;
    this.nearEnds = null;
    // Only similarity edges may be wide.
    this.wideEdges = new WideEdges(gl, {
      ends: graph.ends.subarray(0, 2 * graph.similarityEnd), positions: graph.positions, nodeCount: n,
    });
    this.nodes = new Nodes(gl, { positions, colours: this.colourBuffer, radii: this.radiusBuffer, shapes });
    this.picture = new Picture(gl);

    this.layers = [];
    this.heavy = [];
    // Which setLayers call the layers are from, and whether the screen shows less than it should.
    this.layersVersion = 0;
    this.screenStale = true;
    this.screenView = null;
    this.screenDrawn = 0;
    // Offscreen pictures of the heavy layers: the last whole one, and the one being drawn.
    this.pictures = [];
    this.shown = null;
    this.pending = null;
    // A fence after each part drawn of a picture that the GPU had not done when last asked, the
    // oldest first, and the pace.
    this.fences = [];
    this.pace = 1;
  }

  setNodeColours(rgba) {
    const { gl } = this;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.colourBuffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, rgba);
    this.wideEdges.setColours(rgba);
    this.screenStale = true;
    // Layers in the colours of their nodes are drawn anew.
    if (this.heavy.some((l) => l.useNodeColour)) this.layersVersion += 1;
  }

  setNodeRadii(radii) {
    const { gl } = this;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.radiusBuffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, radii);
    this.screenStale = true;
  }

  // The edges to draw, from the bottom up, as { start, end, colour ([r, g, b, a] in 0..1),
  // useNodeColour, width (CSS pixels; 0 for hairlines, and only similarity edges may be wide) }.
  setLayers(layers) {
    this.layers = layers.filter((l) => l.end > l.start);
    this.heavy = this.layers.filter((l) => l.width === 0 && l.end - l.start > HEAVY_LAYER);
    this.layersVersion += 1;
    this.screenStale = true;
  }

  drawLayer(layer, from, to, projected) {
    if (layer.width > 0) this.wideEdges.draw(projected, layer, from, to);
    else this.hairlines.draw(projected, layer, from, to);
  }

  // The edges of the heavy layers that have an end within the area, the others being off the
  // picture or, zoomed in, lines that only cross it: each layer's range of them, the length of
  // each within the area (layout units) and their sum, and the lines to draw them with (the
  // graph's index buffer, each range shifted to the layer's place in it, or one of those kept).
  edgesNear(area) {
    const { gl, heavy, graph: { ends, positions } } = this;
    const total = heavy.reduce((sum, l) => sum + l.end - l.start, 0);
    const within = (v) => {
      const x = positions[2 * v];
      const y = positions[2 * v + 1];
      return x >= area.x0 && x <= area.x1 && y >= area.y0 && y <= area.y1;
    };
    if (!this.nearEnds || this.nearEnds.length < 2 * total) {
      this.nearEnds = new Uint32Array(2 * total);
      this.nearLengths = new Float32Array(total);
    }
    const near = this.nearEnds;
    const lengths = this.nearLengths;
    let count = 0;
    let length = 0;
    const ranges = heavy.map((layer) => {
      const start = count;
      for (let i = 2 * layer.start; i < 2 * layer.end; i += 2) {
        const a = ends[i];
        const b = ends[i + 1];
        const inA = within(a);
        const inB = within(b);
        if (inA || inB) {
          near[2 * count] = a;
          near[2 * count + 1] = b;
          const dx = positions[2 * b] - positions[2 * a];
          const dy = positions[2 * b + 1] - positions[2 * a + 1];
          lengths[count] = inA && inB ? Math.sqrt(dx * dx + dy * dy)
            : lengthWithin(positions[2 * a], positions[2 * a + 1], positions[2 * b], positions[2 * b + 1], area);
          length += lengths[count];
          count += 1;
        }
      }
      return [start, count];
    });
    const kept = { ranges, lengths, length, count };
    if (count === total) {
      return { ...kept, lines: this.hairlines, shifts: heavy.map((l, j) => l.start - ranges[j][0]) };
    }
    // An index buffer bound while a vertex array is bound becomes that array's: none is.
    gl.bindVertexArray(null);
    if (!this.nearLines) {
      this.nearBuffer = gl.createBuffer();
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.nearBuffer);
      this.nearLines = new Hairlines(gl, { positions: this.positionBuffer, colours: this.colourBuffer, ends: this.nearBuffer });
    }
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.nearBuffer);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, near.subarray(0, 2 * count), gl.DYNAMIC_DRAW);
    return { ...kept, lines: this.nearLines, shifts: heavy.map(() => 0) };
  }

  // A free offscreen picture of width x height pixels.
  freePicture(width, height) {
    const { gl } = this;
    let picture = this.pictures.find((p) => p !== this.shown?.picture && p !== this.pending?.picture);
    if (picture && (picture.width !== width || picture.height !== height)) {
      gl.deleteTexture(picture.texture);
      gl.deleteFramebuffer(picture.framebuffer);
      this.pictures.splice(this.pictures.indexOf(picture), 1);
      picture = null;
    }
    if (!picture) {
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, width, height);
      const framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      picture = { texture, framebuffer, width, height };
      this.pictures.push(picture);
    }
    return picture;
  }

  // The part of the layout a picture for the view covers: the view and half of it again on
  // every side, within the graph's bounds, at the view's device pixels per layout unit unless
  // that makes it larger than a texture may be. As { x0, y0, x1, y1, k, sharpK } (layout units,
  // pixels per unit, sharpK the scale the picture is for when it is drawn at a lower one).
  areaFor(view) {
    const { minX, minY, maxX, maxY } = this.graph.bounds;
    const cssWidth = view.width / view.dpr;
    const cssHeight = view.height / view.dpr;
    const x0 = -view.tx / view.k;
    const y0 = -view.ty / view.k;
    const w = cssWidth / view.k;
    const h = cssHeight / view.k;
    // A node's rim past the bounds: some pixels' worth of layout units.
    const pad = 8 / view.k;
    const area = {
      x0: Math.max(x0 - w / 2, minX - pad), y0: Math.max(y0 - h / 2, minY - pad),
      x1: Math.min(x0 + 1.5 * w, maxX + pad), y1: Math.min(y0 + 1.5 * h, maxY + pad),
    };
    const most = Math.min(PICTURE_MOST_PIXELS, this.gl.getParameter(this.gl.MAX_TEXTURE_SIZE));
    const span = Math.max(area.x1 - area.x0, area.y1 - area.y0, 1e-9);
    const k = Math.min(view.k * view.dpr, most / span);
    return { ...area, k, sharpK: k };
  }

  // Whether the picture still serves the view: it covers what of the graph the view shows, and
  // the view's scale is neither more than twice nor less than half the one it was made for.
  serves(picture, view) {
    if (picture === null || picture.version !== this.layersVersion) return false;
    const { area } = picture;
    const magnified = (view.k * view.dpr) / area.sharpK;
    if (magnified > PICTURE_MOST_MAGNIFIED || magnified < 1 / PICTURE_MOST_MAGNIFIED) return false;
    const { minX, minY, maxX, maxY } = this.graph.bounds;
    const x0 = Math.max(-view.tx / view.k, minX);
    const y0 = Math.max(-view.ty / view.k, minY);
    const x1 = Math.min((view.width / view.dpr - view.tx) / view.k, maxX);
    const y1 = Math.min((view.height / view.dpr - view.ty) / view.k, maxY);
    const eps = 1e-6 * Math.max(maxX - minX, maxY - minY, 1);
    return x0 >= area.x0 - eps && y0 >= area.y0 - eps && x1 <= area.x1 + eps && y1 <= area.y1 + eps;
  }

  // Draws `budget` more edges of the heavy layers into the pending picture, each line counting
  // as one edge and one more for every PIXELS_A_LINE of its pixels; started anew for an
  // area around the view when the layers changed or the picture shown no longer serves the view;
  // a complete one becomes the picture shown.
  advanceHeavy(view, budget) {
    const { gl, heavy } = this;
    if (this.serves(this.shown, view)) {
      this.pending = null;
      return;
    }
    if (!this.serves(this.pending, view)) {
      const area = this.areaFor(view);
      const near = this.edgesNear(area);
      const fill = (near.length * area.k) / PIXELS_A_LINE;
      if (fill > near.count && near.count + fill > PICTURE_MOST_COST) {
        area.k *= Math.max(1 / PICTURE_MOST_MAGNIFIED, (PICTURE_MOST_COST - near.count) / fill);
      }
      const width = Math.max(1, Math.ceil((area.x1 - area.x0) * area.k));
      const height = Math.max(1, Math.ceil((area.y1 - area.y0) * area.k));
      const picture = this.freePicture(width, height);
      this.pending = { picture, version: this.layersVersion, area, near, layer: 0, at: near.ranges[0][0] };
      gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
      gl.viewport(0, 0, picture.width, picture.height);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
    }
    // The renderer's queue is not the page's: while the GPU has PARTS_WAITING parts to do, a
    // frame adds none and the parts shrink, and a frame that finds it with none left adds a
    // larger one, so that the page answers at once and a fast GPU is kept busy.
    const { fences } = this;
    while (fences.length && gl.getSyncParameter(fences[0], gl.SYNC_STATUS) === gl.SIGNALED) {
      gl.deleteSync(fences.shift());
    }
    if (fences.length >= PARTS_WAITING) {
      this.pace = Math.max(PACE_LEAST, this.pace / PACE_STEP);
      return;
    }
    if (fences.length === 0) this.pace = Math.min(PACE_MOST, this.pace * PACE_STEP);
    const { pending } = this;
    const { area, picture, near } = pending;
    gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
    gl.viewport(0, 0, picture.width, picture.height);
    // The picture's pixels as the CSS pixels of a canvas at dpr 1.
    const projected = projection({
      k: area.k, tx: -area.x0 * area.k, ty: -area.y0 * area.k, width: picture.width, height: picture.height, dpr: 1,
    });
    const perUnit = area.k / PIXELS_A_LINE;
    let left = budget * this.pace;
    while (left > 0 && pending.layer < heavy.length) {
      const layer = heavy[pending.layer];
      const end = near.ranges[pending.layer][1];
      let to = pending.at;
      for (; to < end && left > 0; to += 1) left -= 1 + perUnit * near.lengths[to];
      const shift = near.shifts[pending.layer];
      near.lines.draw(projected, layer, pending.at + shift, to + shift);
      pending.at = to;
      if (to === end) {
        pending.layer += 1;
        pending.at = near.ranges[pending.layer]?.[0];
      }
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    // Flushed, or the fence waits in the page's commands until the next frame shown.
    fences.push(gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0));
    gl.flush();
    if (pending.layer === heavy.length) {
      pending.drawn = near.count;
      this.shown = pending;
      this.pending = null;
      this.screenStale = true;
    }
  }

  // The picture shown of the heavy layers, where its area now is on the screen.
  drawPicture(view) {
    const { picture, area } = this.shown;
    const cssWidth = view.width / view.dpr;
    const cssHeight = view.height / view.dpr;
    const x = (layoutX) => ((layoutX * view.k + view.tx) / cssWidth) * 2 - 1;
    const y = (layoutY) => 1 - ((layoutY * view.k + view.ty) / cssHeight) * 2;
    const x1 = area.x0 + picture.width / area.k;
    const y1 = area.y0 + picture.height / area.k;
    this.picture.draw(picture.texture, x(area.x0), y(y1), x(x1), y(area.y0));
  }

  // Draws the frame. Hairline layers of more than HEAVY_LAYER edges go into an offscreen picture
  // `budget` edges a frame, and until it is complete the last complete one stands in, moved to
  // where the view now is, so that the view follows the pointer at once. With no budget
  // everything is drawn now. Returns the edges in the frame and whether it is complete.
  draw(camera, dpr, budget = Infinity) {
    const { gl } = this;
    const view = viewOf(camera, gl.canvas, dpr);
    const whole = budget === Infinity;
    const heavy = whole ? [] : this.heavy;
    if (heavy.length) this.advanceHeavy(view, budget);
    else this.pending = null;
    const complete = this.pending === null;
    // While only the offscreen picture moved on, the screen stays as it is: nothing to redraw
    // nor for the browser to show again.
    if (!whole && !this.screenStale && sameView(this.screenView, view)) {
      return { drawn: this.screenDrawn, complete };
    }
    // A whole frame drawn now is not what the next frame keeps.
    this.screenStale = whole;
    this.screenView = view;

    gl.viewport(0, 0, gl.canvas.width, gl.canvas.height);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    let drawn = 0;
    if (heavy.length && this.shown?.version === this.layersVersion) {
      this.drawPicture(view);
      drawn += this.shown.drawn;
    }
    const projected = projection(view);
    for (const layer of this.layers) {
      if (heavy.includes(layer)) continue;
      this.drawLayer(layer, layer.start, layer.end, projected);
      drawn += layer.end - layer.start;
    }
    this.nodes.draw(projected, dpr, view.grow, this.graph.nodeCount);
    this.screenDrawn = drawn;
    return { drawn, complete };
  }
}
