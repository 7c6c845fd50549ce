// Edges as hairlines: pairs of node indices into the node positions, so that a range of the
// one index buffer is a layer and showing, hiding or thresholding costs no upload.

import { EDGE_SHADE, setEdgeShade } from './edgeShade.js';
import { PLACE, compile, useInView, vertexArray } from './program.js';

const VERTEX = `#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 nodeColour;
${PLACE}
${EDGE_SHADE}
out vec4 shade;
void main() {
  gl_Position = vec4(place(position), 0.0, 1.0);
  shade = edgeShade(nodeColour.rgb);
}`;

const FRAGMENT = `#version 300 es
precision mediump float;
in vec4 shade;
out vec4 result;
void main() { result = shade; }`;

export class Hairlines {
  // positions: Float32 x, y per node; colours: RGBA8 per node; ends: the index buffer of
  // Uint32 source, target per edge.
  constructor(gl, { positions, colours, ends }) {
    this.gl = gl;
    this.program = compile(gl, VERTEX, FRAGMENT);
    this.array = vertexArray(
      gl, [[positions, 2, gl.FLOAT, false], [colours, 4, gl.UNSIGNED_BYTE, true]], ends);
  }

  // Edges [from, to) in `colour` (premultiplied on the way, [r, g, b, a] in 0..1), or in the
  // colours of their ends.
  draw(view, layer, from, to) {
    const { gl } = this;
    setEdgeShade(gl, useInView(gl, this.program, view), layer);
    gl.bindVertexArray(this.array);
    gl.drawElements(gl.LINES, 2 * (to - from), gl.UNSIGNED_INT, 8 * from);
  }
}
