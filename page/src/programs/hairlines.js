// Edges as hairlines: pairs of node indices into the node positions, so that a range of the
// one index buffer is a layer and showing, hiding or thresholding costs no upload.

import { compile } from './compile.js';

const VERTEX = `#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 nodeColour;
uniform vec2 scale;
uniform vec2 offset;
uniform vec4 colour;
uniform float useNodeColour;
out vec4 shade;
void main() {
  gl_Position = vec4(position * scale + offset, 0.0, 1.0);
  vec3 rgb = mix(colour.rgb, nodeColour.rgb, useNodeColour);
  shade = vec4(rgb * colour.a, colour.a);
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
    this.array = gl.createVertexArray();
    gl.bindVertexArray(this.array);
    gl.bindBuffer(gl.ARRAY_BUFFER, positions);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, colours);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, gl.UNSIGNED_BYTE, true, 0, 0);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, ends);
    gl.bindVertexArray(null);
  }

  // Edges [from, to) in `colour` (premultiplied on the way, [r, g, b, a] in 0..1), or in the
  // colours of their ends.
  draw({ scale, offset }, { colour, useNodeColour }, from, to) {
    const { gl, program: { program, uniforms } } = this;
    gl.useProgram(program);
    gl.uniform2fv(uniforms.scale, scale);
    gl.uniform2fv(uniforms.offset, offset);
    gl.uniform4fv(uniforms.colour, colour);
    gl.uniform1f(uniforms.useNodeColour, useNodeColour ? 1 : 0);
    gl.bindVertexArray(this.array);
    gl.drawElements(gl.LINES, 2 * (to - from), gl.UNSIGNED_INT, 8 * from);
  }
}
