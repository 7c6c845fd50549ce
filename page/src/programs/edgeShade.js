// How both edge programs colour an edge: in the layer's colour, or (useNodeColour) in the
// colour of the end at hand, premultiplied by the layer's alpha.

// GLSL for a vertex shader: the premultiplied colour of an edge at an end of colour `end`.
export const EDGE_SHADE = `uniform vec4 colour;
uniform float useNodeColour;
vec4 edgeShade(vec3 end) {
  vec3 rgb = mix(colour.rgb, end, useNodeColour);
  return vec4(rgb * colour.a, colour.a);
}`;

// The uniforms of EDGE_SHADE for a layer { colour ([r, g, b, a] in 0..1), useNodeColour }.
export const setEdgeShade = (gl, uniforms, { colour, useNodeColour }) => {
  gl.uniform4fv(uniforms.colour, colour);
  gl.uniform1f(uniforms.useNodeColour, useNodeColour ? 1 : 0);
};
