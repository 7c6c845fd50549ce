// Where the graph sits on the stage: a point (x, y) of the layout, in points with y down, shows
// at CSS pixel (x * k + tx, y * k + ty) of the stage. Until the view is moved it stays fitted to
// the stage as the stage resizes: a page may start in a frame not yet laid out (0 x 0, as in a
// notebook's output), and the whole graph is what one should see once the frame has its size.
// A fit keeps the graph below the buttons over the stage's top, so that they hide no node or
// label there.

// The room a fit leaves at the edges, and below the buttons.
const MARGIN = 36;
const BELOW_BUTTONS = 16;

export class Camera {
  constructor(bounds) {
    this.bounds = bounds;
    this.width = 1;
    this.height = 1;
    this.k = 1;
    this.tx = 0;
    this.ty = 0;
    this.fitK = 1;
    this.fitted = false;
    this.top = MARGIN;
  }

  // buttons: how far down the stage the buttons over its top reach, in CSS pixels.
  resize(width, height, buttons = 0) {
    const cx = (this.width / 2 - this.tx) / this.k;
    const cy = (this.height / 2 - this.ty) / this.k;
    this.width = Math.max(1, width);
    this.height = Math.max(1, height);
    this.top = Math.max(MARGIN, buttons + BELOW_BUTTONS);
    this.fitK = this.fitScale();
    if (this.fitted) this.fit();
    else this.centreOn(cx, cy, this.k);
  }

  fitScale() {
    const { minX, minY, maxX, maxY } = this.bounds;
    const sx = (this.width - 2 * MARGIN) / Math.max(maxX - minX, 1e-6);
    const sy = (this.height - this.top - MARGIN) / Math.max(maxY - minY, 1e-6);
    return Math.max(1e-6, Math.min(sx, sy, 4));
  }

  // Centres the graph in the stage less its margins.
  fit() {
    const { minX, minY, maxX, maxY } = this.bounds;
    this.k = this.fitK;
    this.tx = this.width / 2 - ((minX + maxX) / 2) * this.k;
    this.ty = (this.top + this.height - MARGIN) / 2 - ((minY + maxY) / 2) * this.k;
    this.fitted = true;
  }

  clampK(k) {
    return Math.min(this.fitK * 400, Math.max(this.fitK / 4, k));
  }

  centreOn(x, y, k) {
    this.fitted = false;
    this.k = this.clampK(k);
    this.tx = this.width / 2 - x * this.k;
    this.ty = this.height / 2 - y * this.k;
  }

  // Zooms by `factor` keeping the layout point under stage pixel (sx, sy) in place.
  zoomAt(sx, sy, factor) {
    const k = this.clampK(this.k * factor);
    const f = k / this.k;
    this.fitted = false;
    this.tx = sx - (sx - this.tx) * f;
    this.ty = sy - (sy - this.ty) * f;
    this.k = k;
  }

  pan(dx, dy) {
    this.fitted = false;
    this.tx += dx;
    this.ty += dy;
  }

  toScreenX(x) {
    return x * this.k + this.tx;
  }

  toScreenY(y) {
    return y * this.k + this.ty;
  }

  toWorld(sx, sy) {
    return [(sx - this.tx) / this.k, (sy - this.ty) / this.k];
  }

  // How much nodes grow as one zooms in: not as fast as the layout, so that a zoomed-in
  // neighbourhood stays open.
  nodeScale() {
    return Math.min(5, Math.max(0.6, Math.sqrt(this.k / this.fitK)));
  }
}
