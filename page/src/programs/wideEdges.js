// Edges as wider antialiased quads, one instance per edge, that read their ends from textures
// of the node positions and colours (WebGL keeps index buffers apart from vertex buffers, so
// the edges' ends travel once more as instance data). They cost several times what hairlines
// do in a software renderer: for a few thousand similarity edges only.

import { EDGE_SHADE, setEdgeShade } from './edgeShade.js';
import { PLACE, compile, useInView } from './program.js';

const VERTEX = `#version 300 es
layout(location = 0) in uvec2 ends;
uniform highp sampler2D positions;
uniform lowp sampler2D colours;
${PLACE}
${EDGE_SHADE}
uniform vec2 pixel;
uniform float halfWidth;
out vec4 shade;
out float across;
ivec2 texel(uint v) { return ivec2(int(v & 4095u), int(v >> 12)); }
void main() {
  bool atTarget = (gl_VertexID & 1) == 1;
  float side = gl_VertexID < 2 ? -1.0 : 1.0;
  vec2 a = place(texelFetch(positions, texel(ends.x), 0).xy);
  vec2 b = place(texelFetch(positions, texel(ends.y), 0).xy);
  vec2 d = (b - a) / pixel;
  vec2 normal = length(d) > 1e-4 ? normalize(vec2(-d.y, d.x)) : vec2(0.0, 1.0);
  float reach = halfWidth + 0.75;
  across = side * reach;
  gl_Position = vec4((atTarget ? b : a) + normal * across * pixel, 0.0, 1.0);
  shade = edgeShade(texelFetch(colours, texel(atTarget ? ends.y : ends.x), 0).rgb);
}`;

const FRAGMENT = `#version 300 es
precision mediump float;
in vec4 shade;
in float across;
uniform highp float halfWidth;
out vec4 result;
void main() { result = shade * clamp(halfWidth + 0.5 - abs(across), 0.0, 1.0); }`;

// Node v is texel (v % ROW, v / ROW).
const ROW = 4096;

export class WideEdges {
  // ends: Uint32 source, target per edge of the kinds that may be wide (the first of the
  // page's edges); positions: Float32 x, y per node.
  constructor(gl, { ends, positions, nodeCount }) {
    this.gl = gl;
    this.program = compile(gl, VERTEX, FRAGMENT);
    this.rows = Math.max(1, Math.ceil(nodeCount / ROW));
    const texture = (format) => {
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texStorage2D(gl.TEXTURE_2D, 1, format, ROW, this.rows);
      return t;
    };
    this.positions = texture(gl.RG32F);
    this.fill(this.positions, gl.RG, gl.FLOAT, positions);
    this.colours = texture(gl.RGBA8);
    this.ends = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.ends);
    gl.bufferData(gl.ARRAY_BUFFER, ends.length ? ends : new Uint32Array(2), gl.STATIC_DRAW);
    this.array = gl.createVertexArray();
    gl.bindVertexArray(this.array);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribDivisor(0, 1);
    gl.bindVertexArray(null);
  }

  fill(texture, format, type, data) {
    const { gl } = this;
    const padded = new data.constructor(ROW * this.rows * (format === gl.RG ? 2 : 4));
    padded.set(data);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, ROW, this.rows, format, type, padded);
  }

  setColours(rgba) {
    this.fill(this.colours, this.gl.RGBA, this.gl.UNSIGNED_BYTE, rgba);
  }

  // Edges [from, to) `width` CSS pixels wide, as Hairlines.draw colours them.
  draw(view, layer, from, to) {
    const { gl } = this;
    const uniforms = useInView(gl, this.program, view);
    setEdgeShade(gl, uniforms, layer);
    gl.uniform2fv(uniforms.pixel, view.pixel);
    gl.uniform1f(uniforms.halfWidth, layer.width / 2);
    gl.uniform1i(uniforms.positions, 0);
    gl.uniform1i(uniforms.colours, 1);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.positions);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, this.colours);
    gl.bindVertexArray(this.array);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.ends);
    gl.vertexAttribIPointer(0, 2, gl.UNSIGNED_INT, 0, 8 * from);
    gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, to - from);
  }
}
