#version 450
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 1) uniform texture2D atlas;
layout(set = 0, binding = 2) uniform texture2D images;
layout(location = 0) in vec2 p;
layout(location = 1) flat in vec4 rect;
layout(location = 2) flat in vec4 fill;
layout(location = 3) flat in vec4 params;
layout(location = 4) flat in vec4 clip;
layout(location = 0) out vec4 colour;
void main() {
  const vec2 screen = p;  // window pixels, also inside a layer target
  const float inside = float(screen.x >= clip.x && screen.y >= clip.y && screen.x < clip.z && screen.y < clip.w);
  if (params.y > 7.5 && params.y < 8.5) {
    const vec2 q = p - rect.xy;
    if (any(lessThan(q, vec2(0.0))) || any(greaterThanEqual(q, rect.zw))) discard;
    const vec4 c = texelFetch(images, ivec2(floor(q)), 0);
    colour = (params.x == 1.0 ? clamp(c, 0.0, 1.0) : c) * fill.a * inside;
    return;
  }
  colour = fill * inside;
}
