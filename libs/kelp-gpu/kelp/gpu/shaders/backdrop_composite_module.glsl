#version 450
// The backdrop-blur composite module: the clip maths followed by the composite.
#extension GL_GOOGLE_include_directive : require
#include "clip.glsl"
#include "backdrop_composite.glsl"
