#version 450
// The uber module: the clip maths followed by the uber body.
#extension GL_GOOGLE_include_directive : require
#include "clip.glsl"
#include "uber.glsl"
