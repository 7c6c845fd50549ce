// Nodes as points shaded as discs (users, other nodes) and rounded squares (items), with a
// darker rim.

import { PLACE, compile, useInView, vertexArray } from './program.js';

// One point a node, as large as its shape with the half pixel of its antialiased rim: a software
// renderer draws points far faster than instanced quads, which it sets up one instance at a
// time.
const VERTEX = `#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 fill;
layout(location = 2) in float radius;
layout(location = 3) in float shape;
${PLACE}
uniform float grow;
uniform float dpr;
out vec4 vFill;
out float vRadius;
out float vReach;
out float vShape;
void main() {
  vRadius = radius * grow;
  vReach = vRadius + 0.5;
  vFill = fill;
  vShape = shape;
  gl_Position = vec4(place(position), 0.0, 1.0);
  gl_PointSize = 2.0 * vReach * dpr;
}`;

const FRAGMENT = `#version 300 es
precision mediump float;
in vec4 vFill;
in float vRadius;
in float vReach;
in float vShape;
uniform highp float dpr;
out vec4 result;
void main() {
  vec2 local = (gl_PointCoord * 2.0 - 1.0) * vReach;
  float d;
  if (vShape > 0.5 && vShape < 1.5) {
    float corner = vRadius * 0.3;
    vec2 q = abs(local) - vec2(vRadius * 0.86 - corner);
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - corner;
  } else {
    d = length(local) - vRadius;
  }
  float border = clamp(vRadius * 0.18, 0.8, 1.6);
  float inside = clamp(0.5 - d * dpr, 0.0, 1.0);
  float core = clamp(0.5 - (d + border) * dpr, 0.0, 1.0);
  vec3 rgb = mix(vFill.rgb * 0.55, vFill.rgb, core);
  float alpha = inside * vFill.a;
  result = vec4(rgb * alpha, alpha);
}`;

export class Nodes {
  // Per node: positions Float32 x, y; colours RGBA8; radii Float32 (CSS pixels at grow 1);
  // shapes Uint8 (the node kinds: 1 is an item).
  constructor(gl, { positions, colours, radii, shapes }) {
    this.gl = gl;
    this.program = compile(gl, VERTEX, FRAGMENT);
    this.array = vertexArray(gl, [
      [positions, 2, gl.FLOAT, false],
      [colours, 4, gl.UNSIGNED_BYTE, true],
      [radii, 1, gl.FLOAT, false],
      [shapes, 1, gl.UNSIGNED_BYTE, false],
    ]);
  }

  // The first `count` nodes, their radii times `grow`.
  draw(view, dpr, grow, count) {
    const { gl } = this;
    const uniforms = useInView(gl, this.program, view);
    gl.uniform1f(uniforms.dpr, dpr);
    gl.uniform1f(uniforms.grow, grow);
    gl.bindVertexArray(this.array);
    gl.drawArrays(gl.POINTS, 0, count);
    gl.bindVertexArray(null);
  }
}
