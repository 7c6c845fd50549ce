// Repainting on demand: invalidate() asks for a frame, at most one a frame whatever the number of
// asks, and the frame's painter learns which of the two layers changed since the last one: the
// WebGL layer (gl), costly, or the 2D layer of labels (labels).
export class PaintLoop {
  // paint({ gl, labels }) draws a frame; requestFrame(callback) calls back before the next one
  // (requestAnimationFrame in the page).
  constructor(paint, requestFrame) {
    this.paint = paint;
    this.requestFrame = requestFrame;
    this.gl = true;
    this.labels = true;
    this.scheduled = false;
  }

  invalidate(gl = true, labels = true) {
    this.gl ||= gl;
    this.labels ||= labels;
    if (!this.scheduled) {
      this.scheduled = true;
      this.requestFrame(() => this.frame());
    }
  }

  // Paints now, with what changed; a frame asked for meanwhile still comes.
  frame() {
    this.scheduled = false;
    const changed = { gl: this.gl, labels: this.labels };
    this.gl = false;
    this.labels = false;
    this.paint(changed);
  }
}
