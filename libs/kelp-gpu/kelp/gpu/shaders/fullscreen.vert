#version 450
// A full-screen triangle of three vertices without a vertex buffer; uv runs 0..1 down the target.
layout(location = 0) out vec2 uv;

void main() {
  uint v = uint(gl_VertexIndex);
  vec2 p = vec2(float((v << 1) & 2u), float(v & 2u));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
  uv = p;
}
