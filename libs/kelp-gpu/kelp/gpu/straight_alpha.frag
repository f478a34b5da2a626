#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Premultiplied composition in, straight alpha out: colour divided by alpha, and
// transparent black where nothing is covered.
layout(set = 0, binding = 0) uniform texture2D composition;
layout(location = 0) out vec4 colour;
void main() {
  const vec4 c = texelFetch(composition, ivec2(gl_FragCoord.xy), 0);
  colour = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
