#pragma once
// The exponential and the sine/cosine pair every spring and decay is evaluated
// with. They are polynomials rather than libm so that the GPU spring shader,
// which mirrors this file operation by operation, gives the same numbers: for
// overdamped springs nearly cancelling coefficients magnify any difference in
// the exponential by orders of magnitude.

namespace kelp_motion::math {

// e^x in single precision; 0 below -87, +infinity above 88.
float exp(float x);

struct SinCos {
  float sin;
  float cos;
};

// Sine and cosine of an f32 angle, reduced in f64 by quadrant.
SinCos sin_cos(float angle);

// Limits to [0, 1]; a NaN passes through unchanged.
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace kelp_motion::math
