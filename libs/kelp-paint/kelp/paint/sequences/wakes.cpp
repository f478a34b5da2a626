/*
 * Decides whether a node is near enough to the window and opaque enough for its loop to ask for
 * frames, and folds the request into a shared SequenceWakes. The two visibility tests keep no
 * state. add_wakes reads the loop at the node's clock time and merges into what earlier loops
 * left, so one result can collect a whole frame's loops if it starts out cleared.
 */
#include "kelp/paint/sequences/wakes.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::sequences {

namespace {

void lower(std::optional<WakeAt>& next, WakeAt candidate) {
  if (!next || next->running > candidate.running) next = candidate;
}

struct WakeBounds {
  float x0, y0, x1, y1;
};

// Takes all four corners, since a turn can make any of them the extreme: a 10 × 10 box at the
// origin under x' = -y, y' = x spans x from -10 to 0.
WakeBounds mapped_box(const draw::Vec4& r, const runtime::Affine& m) {
  const std::array<std::array<float, 2>, 4> corners{{{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}}};
  WakeBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : corners) {
    const float mx = m.a * x + m.b * y + m.tx, my = m.c * x + m.d * y + m.ty;
    b = {std::fmin(b.x0, mx), std::fmin(b.y0, my), std::fmax(b.x1, mx), std::fmax(b.y1, my)};
  }
  return b;
}

// The window test of a box against a clip: left, right and top edges, then the bottom.
bool meets(const WakeBounds& b, const draw::Vec4& c, float r, float vw, float vh) {
  return b.x1 > build::nan_max(c.x, -r) && build::nan_min(c.z, vw + r) > b.x0 && b.y1 > build::nan_max(c.y, -r) &&
         build::nan_min(c.w, vh + r) > b.y0;
}

}  // namespace

bool within_wake_reach(const WakeReach& in) {
  const float r = in.reach, vw = in.viewport[0], vh = in.viewport[1];
  const draw::Vec4& R = in.rect;
  if (!in.turn) return meets({R.x, R.y, R.z, R.w}, in.clip, r, vw, vh);
  const draw::Vec4 c = build::intersect(in.child_clip, in.clip);
  // Rectangle and clips are compared here before the turn. The window is left to the mapped box
  // below, because the transform can bring a node into view or out of it. The negated form also
  // turns NaN edges away.
  if (!(R.x < c.z + r && R.y < c.w + r && R.z > c.x - r && R.w > c.y - r)) return false;
  return meets(mapped_box(R, in.turn->transform), in.turn->clip, r, vw, vh);
}

bool opaque_enough(float group_opacity) { return std::clamp(group_opacity, 0.0f, 1.0f) >= 0.003921569f; }

void add_wakes(const NodeSequence& s, const SequenceClock& clock, SequenceWakes& out) {
  const kelp_motion::looping::Loop& loop = *s.loop;
  const double t = s.time;
  const bool moves = s.rate > 0 && clock.speed > 0;
  const auto rate = step_rate(loop.spec());
  if (rate && loop.is_active(t)) {
    // Rates below 1 are raised to 1, so the wait is at most a second: 0.5 steps a second gives 1,
    // not 2.
    const float step = 1.0f / std::fmax(*rate, 1.0f);
    if (!std::isnan(step)) out.min_step = out.min_step ? std::fmin(*out.min_step, step) : step;
    lower(out.next, {.running = clock.running + step, .motion = clock.motion + step * clock.speed});
  } else if (moves) {
    out.running = out.running || loop.is_active(t);
  }
  // A repeating loop that waits for its start (its delay) sleeps until then.
  const bool repeats = !loop.is_sequence() && s.declared;
  if (moves && !loop.finished() && repeats && t < loop.start()) {
    // The wait is in node seconds; dividing by the node's rate gives motion seconds, then by the
    // speed running seconds. `moves` keeps both divisors above zero.
    const double motion = (loop.start() - t) / s.rate + clock.motion;
    lower(out.next, {.running = (motion - clock.motion) / clock.speed + clock.running, .motion = motion});
  }
}

}  // namespace kelp::paint::sequences
