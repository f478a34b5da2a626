// Spring tracks evaluated on the GPU: the closed forms of the motion engine's springs, with
// coefficients prepared on the CPU when a motion is retargeted. The overdamped branch builds
// its exponential exactly like the motion engine does, because near-critical coefficients
// nearly cancel and would amplify any difference between exponentials.

struct SpringTrack {
  vec4 abcd;      // coefficients a, b, c, d (by kind)
  vec2 rates;     // x: decay rate; y: angular frequency (underdamped)
  float goal;     // where the track comes to rest
  uint kind;      // 0 at rest, 1 underdamped, 2 critically damped, 3 overdamped
  vec2 start;     // start time: x whole seconds, y fraction
  float duration; // seconds after start from which the track rests
  float pad;
};

struct SpringNode {
  SpringTrack x;
  SpringTrack y;
  SpringTrack opacity;
};

// Rounds half away from zero, as the motion engine's exponential does.
float spring_round(float v) {
  return sign(v) * floor(abs(v) + 0.5);
}

float spring_exp(float x) {
  if (x < -87.0) {
    return 0.0;
  }
  precise float xc = clamp(x, -87.0, 88.0);
  precise float k = spring_round(xc * 1.4426950408889634);
  precise float r = fma(-k, 0.0000014286068, fma(-k, 0.69314575, xc));
  precise float r2 = r * r;
  precise float a = 1.0 + r;
  precise float b = fma(r, 1.0 / 6.0, 0.5);
  precise float c = fma(r, 1.0 / 120.0, 1.0 / 24.0);
  precise float p = fma(r2, fma(r2, fma(r2, 1.0 / 720.0, c), b), a);
  return p * intBitsToFloat((int(k) + 127) << 23);
}

// (value, velocity) of a track at time (whole seconds, fraction).
vec2 spring_sample(SpringTrack track, vec2 time) {
  // Whole seconds subtract as integers, so days of uptime keep sub-millisecond resolution.
  float whole = float(int(time.x) - int(track.start.x));
  float t = max(whole + (time.y - track.start.y), 0.0);
  if (track.kind == 0u || t >= track.duration) {
    return vec2(track.goal, 0.0);
  }
  vec4 k = track.abcd;
  if (track.kind == 1u) {
    float e = exp(-track.rates.x * t);
    float co = cos(track.rates.y * t);
    float si = sin(track.rates.y * t);
    return vec2(track.goal + e * (k.x * co + k.y * si), e * (k.z * co + k.w * si));
  }
  if (track.kind == 2u) {
    float e = exp(-track.rates.x * t);
    return vec2(track.goal + (k.x + k.y * t) * e, (k.z + k.w * t) * e);
  }
  float e1 = spring_exp(k.z * t);
  float e2 = spring_exp(k.w * t);
  return vec2(track.goal + k.x * e1 + k.y * e2, k.x * k.z * e1 + k.y * k.w * e2);
}
