#version 450
// Test bench of the spring maths: pixel i of a one-row float target receives the
// (value, velocity) of track i at time i.
#extension GL_GOOGLE_include_directive : require
#include "springs.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Tracks { SpringTrack tracks[]; };
layout(std430, set = 0, binding = 1) readonly buffer Times { vec2 times[]; };

layout(location = 0) out vec4 colour;

void main() {
  uint i = uint(gl_FragCoord.x);
  colour = vec4(spring_sample(tracks[i], times[i]), 0.0, 1.0);
}
