// Draws the edges and nodes with WebGL 2: every drawn edge sits once in one buffer of node
// indices, each kind a range of it, so showing, hiding or thresholding edges is a change of
// range and costs no upload. The many edges are hairlines indexed into the node positions; a
// few thousand similarity edges are wider, antialiased quads, one instance per edge, that read
// their ends from textures of node positions and colours. Hundreds of thousands of hairlines
// take seconds in a software renderer: they go into an offscreen picture at half resolution, a
// part a frame, while the last whole picture stands in. Nodes are instanced quads shaded as
// discs (users) and rounded squares (items).

const EDGE_VERTEX = `#version 300 es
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

const EDGE_FRAGMENT = `#version 300 es
precision mediump float;
in vec4 shade;
out vec4 result;
void main() { result = shade; }`;

const WIDE_VERTEX = `#version 300 es
layout(location = 0) in uvec2 ends;
uniform highp sampler2D positions;
uniform lowp sampler2D colours;
uniform vec2 scale;
uniform vec2 offset;
uniform vec2 pixel;
uniform float halfWidth;
uniform vec4 colour;
uniform float useNodeColour;
out vec4 shade;
out float across;
ivec2 texel(uint v) { return ivec2(int(v & 4095u), int(v >> 12)); }
void main() {
  bool atTarget = (gl_VertexID & 1) == 1;
  float side = gl_VertexID < 2 ? -1.0 : 1.0;
  vec2 a = texelFetch(positions, texel(ends.x), 0).xy * scale + offset;
  vec2 b = texelFetch(positions, texel(ends.y), 0).xy * scale + offset;
  vec2 d = (b - a) / pixel;
  vec2 normal = length(d) > 1e-4 ? normalize(vec2(-d.y, d.x)) : vec2(0.0, 1.0);
  float reach = halfWidth + 0.75;
  across = side * reach;
  gl_Position = vec4((atTarget ? b : a) + normal * across * pixel, 0.0, 1.0);
  vec3 end = texelFetch(colours, texel(atTarget ? ends.y : ends.x), 0).rgb;
  vec3 rgb = mix(colour.rgb, end, useNodeColour);
  shade = vec4(rgb * colour.a, colour.a);
}`;

const WIDE_FRAGMENT = `#version 300 es
precision mediump float;
in vec4 shade;
in float across;
uniform highp float halfWidth;
out vec4 result;
void main() { result = shade * clamp(halfWidth + 0.5 - abs(across), 0.0, 1.0); }`;

// The offscreen picture of the heavy layers on a rectangle of clip space (x0, y0, x1, y1).
const PICTURE_VERTEX = `#version 300 es
uniform vec4 rect;
out vec2 uv;
void main() {
  uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(rect.xy, rect.zw, uv), 0.0, 1.0);
}`;

const PICTURE_FRAGMENT = `#version 300 es
precision mediump float;
in vec2 uv;
uniform sampler2D picture;
out vec4 result;
void main() { result = texture(picture, uv); }`;

const HEAVY_LAYER = 150000;
const PICTURE_SCALE = 0.5;

const NODE_VERTEX = `#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 fill;
layout(location = 2) in float radius;
layout(location = 3) in float shape;
uniform vec2 scale;
uniform vec2 offset;
uniform vec2 pixel;
uniform float grow;
out vec2 local;
out vec4 vFill;
out float vRadius;
out float vShape;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  float r = radius * grow + 1.5;
  local = corner * r;
  vFill = fill;
  vRadius = radius * grow;
  vShape = shape;
  gl_Position = vec4(position * scale + offset + corner * r * pixel, 0.0, 1.0);
}`;

const NODE_FRAGMENT = `#version 300 es
precision mediump float;
in vec2 local;
in vec4 vFill;
in float vRadius;
in float vShape;
uniform float dpr;
out vec4 result;
void main() {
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

const compile = (gl, vertex, fragment) => {
  const program = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      throw new Error(`shader: ${gl.getShaderInfoLog(shader)}`);
    }
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
    throw new Error(`program: ${gl.getProgramInfoLog(program)}`);
  }
  const uniforms = {};
  const count = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
  for (let i = 0; i < count; i += 1) {
    const { name } = gl.getActiveUniform(program, i);
    uniforms[name] = gl.getUniformLocation(program, name);
  }
  return { program, uniforms };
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
    this.edgeProgram = compile(gl, EDGE_VERTEX, EDGE_FRAGMENT);
    this.nodeProgram = compile(gl, NODE_VERTEX, NODE_FRAGMENT);
    this.wideProgram = compile(gl, WIDE_VERTEX, WIDE_FRAGMENT);
    this.pictureProgram = compile(gl, PICTURE_VERTEX, PICTURE_FRAGMENT);
    // Premultiplied blending for all that is drawn, the offscreen pictures' first parts included.
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    this.pictures = [];
    this.shown = null;
    this.pending = null;
    this.screen = null;
    this.screenDrawn = 0;
    this.nodesVersion = 0;

    const buffer = (target, data, usage = gl.STATIC_DRAW) => {
      const b = gl.createBuffer();
      gl.bindBuffer(target, b);
      gl.bufferData(target, data, usage);
      return b;
    };
    this.positionBuffer = buffer(gl.ARRAY_BUFFER, graph.positions);
    this.colourBuffer = buffer(gl.ARRAY_BUFFER, new Uint8Array(4 * graph.nodeCount), gl.DYNAMIC_DRAW);
    this.radiusBuffer = buffer(gl.ARRAY_BUFFER, new Float32Array(graph.nodeCount), gl.DYNAMIC_DRAW);
    this.shapeBuffer = buffer(gl.ARRAY_BUFFER, graph.kinds);

    this.edgeArray = gl.createVertexArray();
    gl.bindVertexArray(this.edgeArray);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.positionBuffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.colourBuffer);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, gl.UNSIGNED_BYTE, true, 0, 0);
    this.indexBuffer = buffer(gl.ELEMENT_ARRAY_BUFFER, graph.ends);

    // Node positions and colours as textures of rows of 4096 for the wide edges.
    this.textureRows = Math.max(1, Math.ceil(graph.nodeCount / 4096));
    const texture = (format, type, data) => {
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texStorage2D(gl.TEXTURE_2D, 1, format, 4096, this.textureRows);
      if (data) this.fillTexture(t, format === gl.RG32F ? gl.RG : gl.RGBA, type, data);
      return t;
    };
    this.positionTexture = texture(gl.RG32F, gl.FLOAT, graph.positions);
    this.colourTexture = texture(gl.RGBA8, gl.UNSIGNED_BYTE, null);
    // WebGL keeps index buffers apart from vertex buffers: the similarity edges, which come
    // first, once more as instance data.
    const similarityEnds = graph.ends.subarray(0, 2 * graph.kindStart[2]);
    this.wideBuffer = buffer(gl.ARRAY_BUFFER, similarityEnds.length ? similarityEnds : new Uint32Array(2));
    this.wideArray = gl.createVertexArray();
    gl.bindVertexArray(this.wideArray);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribDivisor(0, 1);

    this.nodeArray = gl.createVertexArray();
    gl.bindVertexArray(this.nodeArray);
    const instanced = (location, b, size, type, normalised) => {
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, size, type, normalised, 0, 0);
      gl.vertexAttribDivisor(location, 1);
    };
    instanced(0, this.positionBuffer, 2, gl.FLOAT, false);
    instanced(1, this.colourBuffer, 4, gl.UNSIGNED_BYTE, true);
    instanced(2, this.radiusBuffer, 1, gl.FLOAT, false);
    instanced(3, this.shapeBuffer, 1, gl.UNSIGNED_BYTE, false);
    gl.bindVertexArray(null);
  }

  fillTexture(texture, format, type, data) {
    const { gl } = this;
    const perTexel = format === gl.RG ? 2 : 4;
    const padded = new data.constructor(4096 * this.textureRows * perTexel);
    padded.set(data);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 4096, this.textureRows, format, type, padded);
  }

  setNodeColours(rgba) {
    const { gl } = this;
    this.nodesVersion += 1;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.colourBuffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, rgba);
    this.fillTexture(this.colourTexture, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  }

  setNodeRadii(radii) {
    const { gl } = this;
    this.nodesVersion += 1;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.radiusBuffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, radii);
  }

  // Where the layout shows in clip space: layout point p shows at p * scale + offset.
  projection(camera, dpr) {
    const cssWidth = this.gl.canvas.width / dpr;
    const cssHeight = this.gl.canvas.height / dpr;
    return {
      scale: [(2 * camera.k) / cssWidth, (-2 * camera.k) / cssHeight],
      offset: [(2 * camera.tx) / cssWidth - 1, 1 - (2 * camera.ty) / cssHeight],
      pixel: [2 / cssWidth, 2 / cssHeight],
    };
  }

  // Draws edges [from, to) of one layer.
  drawLayer({ start, end, colour, useNodeColour, width: lineWidth }, from, to, { scale, offset, pixel }) {
    const { gl } = this;
    const program = lineWidth > 0 ? this.wideProgram : this.edgeProgram;
    gl.useProgram(program.program);
    gl.uniform2fv(program.uniforms.scale, scale);
    gl.uniform2fv(program.uniforms.offset, offset);
    gl.uniform4fv(program.uniforms.colour, colour);
    gl.uniform1f(program.uniforms.useNodeColour, useNodeColour ? 1 : 0);
    if (lineWidth > 0) {
      gl.uniform2fv(program.uniforms.pixel, pixel);
      gl.uniform1f(program.uniforms.halfWidth, lineWidth / 2);
      gl.uniform1i(program.uniforms.positions, 0);
      gl.uniform1i(program.uniforms.colours, 1);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, this.positionTexture);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, this.colourTexture);
      gl.bindVertexArray(this.wideArray);
      gl.bindBuffer(gl.ARRAY_BUFFER, this.wideBuffer);
      gl.vertexAttribIPointer(0, 2, gl.UNSIGNED_INT, 0, 8 * from);
      gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, to - from);
    } else {
      gl.bindVertexArray(this.edgeArray);
      gl.drawElements(gl.LINES, 2 * (to - from), gl.UNSIGNED_INT, 8 * from);
    }
  }

  // An offscreen picture for the heavy layers, at a fraction of the canvas's resolution: a
  // mass of hairlines looks much the same, and costs that fraction to draw.
  picture() {
    const { gl } = this;
    const width = Math.max(1, Math.round(gl.canvas.width * PICTURE_SCALE));
    const height = Math.max(1, Math.round(gl.canvas.height * PICTURE_SCALE));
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

  // Draws up to `budget` more edges of the heavy layers into the pending picture, started anew
  // when what or where they are to show changed; a complete one becomes the picture shown.
  advanceHeavy(heavy, camera, dpr, budget) {
    const { gl } = this;
    const content = JSON.stringify(heavy.map((l) => [l.start, l.end, l.colour, l.useNodeColour]));
    const key = `${content} ${camera.k} ${camera.tx} ${camera.ty} ${gl.canvas.width} ${gl.canvas.height}`;
    if (this.shown?.key === key) {
      this.pending = null;
      return;
    }
    if (this.pending?.key !== key) {
      const picture = this.picture();
      this.pending = {
        picture,
        key,
        content,
        camera: { k: camera.k, tx: camera.tx, ty: camera.ty, width: gl.canvas.width / dpr, height: gl.canvas.height / dpr },
        layer: 0,
        at: heavy[0].start,
      };
      gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
      gl.viewport(0, 0, picture.width, picture.height);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
    }
    const pending = this.pending;
    gl.bindFramebuffer(gl.FRAMEBUFFER, pending.picture.framebuffer);
    gl.viewport(0, 0, pending.picture.width, pending.picture.height);
    const view = this.projection(pending.camera, dpr);
    let left = budget;
    while (left > 0 && pending.layer < heavy.length) {
      const layer = heavy[pending.layer];
      const to = Math.min(layer.end, pending.at + left);
      // Lines twice as wide in the picture's pixels, half as opaque.
      const faint = { ...layer, colour: [...layer.colour.slice(0, 3), layer.colour[3] * PICTURE_SCALE] };
      this.drawLayer(faint, pending.at, to, view);
      left -= to - pending.at;
      pending.at = to;
      if (to === layer.end) {
        pending.layer += 1;
        pending.at = heavy[pending.layer]?.start;
      }
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    if (pending.layer === heavy.length) {
      pending.drawn = heavy.reduce((sum, l) => sum + l.end - l.start, 0);
      this.shown = pending;
      this.pending = null;
    }
  }

  // The picture shown of the heavy layers, moved and scaled from where it was drawn to where
  // the view now is.
  drawPicture(camera, dpr) {
    const { gl } = this;
    const { picture, camera: then } = this.shown;
    const cssWidth = gl.canvas.width / dpr;
    const cssHeight = gl.canvas.height / dpr;
    const ratio = camera.k / then.k;
    const x = (sx) => (((sx - then.tx) * ratio + camera.tx) / cssWidth) * 2 - 1;
    const y = (sy) => 1 - (((sy - then.ty) * ratio + camera.ty) / cssHeight) * 2;
    gl.useProgram(this.pictureProgram.program);
    gl.uniform4f(this.pictureProgram.uniforms.rect, x(0), y(then.height), x(then.width), y(0));
    gl.uniform1i(this.pictureProgram.uniforms.picture, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, picture.texture);
    gl.bindVertexArray(null);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // Draws the frame. `layers` lists edge ranges from the bottom up as { start, end, colour
  // ([r, g, b, a] in 0..1), useNodeColour, width (CSS pixels; 0 for hairlines, and only
  // similarity edges may be wide) }. Hairline layers of more than HEAVY_LAYER edges take
  // seconds in a software renderer: they go into an offscreen picture `budget` edges a frame,
  // and until it is complete the last complete one stands in, moved to where the view now is,
  // so that the view follows the pointer at once. With no budget everything is drawn now.
  // Returns the edges in the frame and whether it is complete.
  draw(camera, dpr, layers, budget = Infinity) {
    const { gl } = this;
    const heavy = budget < Infinity
      ? layers.filter((l) => l.width === 0 && l.end - l.start > HEAVY_LAYER) : [];
    if (heavy.length) {
      this.advanceHeavy(heavy, camera, dpr, budget);
    } else {
      this.pending = null;
    }
    const content = JSON.stringify(heavy.map((l) => [l.start, l.end, l.colour, l.useNodeColour]));
    const pictured = heavy.length > 0 && this.shown?.content === content;
    const complete = this.pending === null;

    // While only the offscreen picture moved on, the screen stays as it is: nothing to redraw
    // nor for the browser to show again.
    const screen = JSON.stringify([layers, camera.k, camera.tx, camera.ty, camera.nodeScale(),
      gl.canvas.width, gl.canvas.height, pictured ? this.shown.key : null, this.nodesVersion]);
    if (budget < Infinity && screen === this.screen) return { drawn: this.screenDrawn, complete };
    this.screen = budget < Infinity ? screen : null;

    gl.viewport(0, 0, gl.canvas.width, gl.canvas.height);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    let drawn = 0;
    if (pictured) {
      this.drawPicture(camera, dpr);
      drawn += this.shown.drawn;
    }
    const view = this.projection(camera, dpr);
    for (const layer of layers) {
      if (layer.end <= layer.start || heavy.includes(layer)) continue;
      this.drawLayer(layer, layer.start, layer.end, view);
      drawn += layer.end - layer.start;
    }

    const nodes = this.nodeProgram;
    gl.useProgram(nodes.program);
    gl.uniform2fv(nodes.uniforms.scale, view.scale);
    gl.uniform2fv(nodes.uniforms.offset, view.offset);
    gl.uniform2fv(nodes.uniforms.pixel, view.pixel);
    gl.uniform1f(nodes.uniforms.dpr, dpr);
    gl.uniform1f(nodes.uniforms.grow, camera.nodeScale());
    gl.bindVertexArray(this.nodeArray);
    gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, this.graph.nodeCount);
    gl.bindVertexArray(null);
    this.screenDrawn = drawn;
    return { drawn, complete };
  }
}
