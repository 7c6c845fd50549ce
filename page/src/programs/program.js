// What the shader programs share: compiling and linking one with its uniforms' locations by
// name, the view's placing of layout points in clip space, and vertex arrays that read their
// attributes from buffers.

// GLSL for a vertex shader: where layout point p shows in clip space, as the renderer's view
// (scale, offset) puts it.
export const PLACE = `uniform vec2 scale;
uniform vec2 offset;
vec2 place(vec2 p) { return p * scale + offset; }`;

// A WebGL 2 program from its two shaders, and its uniforms' locations by name.
export const compile = (gl, vertex, fragment) => {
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

// Makes a compiled program (one whose vertex shader holds PLACE) the current one, in the view
// { scale, offset }; returns its uniforms' locations.
export const useInView = (gl, { program, uniforms }, { scale, offset }) => {
  gl.useProgram(program);
  gl.uniform2fv(uniforms.scale, scale);
  gl.uniform2fv(uniforms.offset, offset);
  return uniforms;
};

// A vertex array whose attribute k reads attributes[k] = [buffer, size, type, normalised]:
// `size` numbers of `type` a vertex (as 0..1 when normalised), and that draws by the index
// buffer `indices` when one is given.
export const vertexArray = (gl, attributes, indices = null) => {
  const array = gl.createVertexArray();
  gl.bindVertexArray(array);
  attributes.forEach(([buffer, size, type, normalised], location) => {
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(location);
    gl.vertexAttribPointer(location, size, type, normalised, 0, 0);
  });
  if (indices) gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
  gl.bindVertexArray(null);
  return array;
};
