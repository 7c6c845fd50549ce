// An offscreen picture (a texture) shown on a rectangle of clip space.

import { compile } from './program.js';

const VERTEX = `#version 300 es
uniform vec4 rect;
out vec2 uv;
void main() {
  uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(rect.xy, rect.zw, uv), 0.0, 1.0);
}`;

const FRAGMENT = `#version 300 es
precision mediump float;
in vec2 uv;
uniform sampler2D picture;
out vec4 result;
void main() { result = texture(picture, uv); }`;

export class Picture {
  constructor(gl) {
    this.gl = gl;
    this.program = compile(gl, VERTEX, FRAGMENT);
  }

  // The texture's corners (0, 0) and (1, 1) at clip-space points (x0, y0) and (x1, y1).
  draw(texture, x0, y0, x1, y1) {
    const { gl, program: { program, uniforms } } = this;
    gl.useProgram(program);
    gl.uniform4f(uniforms.rect, x0, y0, x1, y1);
    gl.uniform1i(uniforms.picture, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.bindVertexArray(null);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }
}
