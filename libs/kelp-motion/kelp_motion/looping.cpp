/*
 * Runs the clock of a loop and turns its progress into a scalar value or a 2D offset, depending on
 * the curve held in the spec. Progress comes from the start time, the period and a carried phase;
 * a wave instead reads a shared time, so waves agree however late each was created. Changing the
 * spec of a repeating loop keeps its place in the cycle, while a change to or from a sequence
 * starts over. Intensity scales the pulse, sweep and swing output.
 */
#include "kelp_motion/looping.h"

#include <cmath>

#include "base/fatal.h"

namespace kelp_motion::looping {
namespace {

bool same_vec(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

bool same_curve(const LoopCurve& a, const LoopCurve& b) {
  // Must come first: std::get below throws if b holds a different alternative.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, curve::Sweep>) {
          return same_vec(x.from, y.from) && same_vec(x.to, y.to) && Easing::same(x.easing, y.easing);
        } else if constexpr (std::is_same_v<T, curve::Pulse>) {
          return x.from == y.from && x.to == y.to;
        } else if constexpr (std::is_same_v<T, curve::Wave>) {
          if (!(x.period == y.period && x.offset == y.offset && x.rest == y.rest && x.extra == y.extra)) return false;
          if (x.points.size() != y.points.size()) return false;
          for (std::size_t i = 0; i < x.points.size(); ++i) {
            if (!(x.points[i].x == y.points[i].x) || !(x.points[i].y == y.points[i].y)) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, curve::Sequence>) {
          return x.extra == y.extra && same_keyframes(x.keyframes, y.keyframes);
        } else if constexpr (std::is_same_v<T, curve::Spin>) {
          return true;
        } else {
          return same_vec(x.from, y.from) && same_vec(x.to, y.to);
        }
      },
      a);
}

// Position within the cycle, in 0..1. Before the start the elapsed time counts as 0, so the phase
// is held. With start 2, period 2 and phase 0.25, t = 5 gives 1.5 + 0.25 = 1.75, hence 0.75.
double sawtooth(double t, double start, double period, double phase) {
  const double elapsed = t - start;
  double p = std::fmod((elapsed > 0.0 ? elapsed : 0.0) / period + phase, 1.0);
  // fmod keeps the sign of its dividend, so a negative phase has to be wrapped up by one.
  if (p < 0.0) p += 1.0;
  return p;
}

}  // namespace

Loop Loop::create(const LoopSpec& spec, double t) {
  // The isfinite test also rejects NaN; a zero period would be divided by in progress.
  if (!(std::isfinite(spec.period) && spec.period > 0.0)) {
    base::fatal("assertion failed: spec.period.is_finite() && spec.period > 0.0");
  }
  if (!(std::isfinite(spec.delay) && spec.delay >= 0.0)) {
    base::fatal("assertion failed: spec.delay.is_finite() && spec.delay >= 0.0");
  }
  Loop l;
  l.spec_ = spec;
  l.start_ = t + spec.delay;
  return l;
}

double Loop::progress(double t) const {
  if (is_sequence()) {
    // A finished sequence holds its end whatever the time, until restart or a changed spec clears
    // the flag.
    if (finished_) return 1.0;
    const double p = (t - start_) / spec_.period;
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
  }
  return sawtooth(t, start_, spec_.period, phase_);
}

void Loop::update(const LoopSpec& spec, double t) {
  if (!(std::isfinite(spec.period) && spec.period > 0.0)) {
    base::fatal("assertion failed: spec.period.is_finite() && spec.period > 0.0");
  }
  // Passing an equal spec again changes nothing, so repeated updates do not restart a sequence.
  if (spec.period == spec_.period && spec.delay == spec_.delay && same_curve(spec.curve, spec_.curve)) return;
  const bool sequence = is_sequence() || std::holds_alternative<curve::Sequence>(spec.curve);
  if (!sequence) {
    // The phase must be taken with the old start and period before either is replaced. With start
    // 0 and period 2, t = 3 gives phase 0.5; a new period of 4 then carries on from 0.5 at start
    // 3. A start still in the future is kept.
    phase_ = sawtooth(t, start_, spec_.period, phase_);
    start_ = std::isnan(start_) ? t : (start_ > t ? start_ : t);
    spec_ = spec;
    return;
  }
  // The delay is checked only on this path, since the repeating path above does not apply it.
  if (!(std::isfinite(spec.delay) && spec.delay >= 0.0)) {
    base::fatal("assertion failed: spec.delay.is_finite() && spec.delay >= 0.0");
  }
  intensity_ = MotionValue{};
  intensity_.goals[0] = 1.0f;
  spec_ = spec;
  start_ = t + spec.delay;
  phase_ = 0.0;
  finished_ = false;
}

float Loop::value(bool reduced, double t, double shared) const {
  const LoopCurve& c = spec_.curve;
  if (reduced) {
    // Reduced motion gives a fixed value for each curve; a sequence shows its last keyframe.
    if (const auto* p = std::get_if<curve::Pulse>(&c)) return p->from;
    if (const auto* w = std::get_if<curve::Wave>(&c)) return w->rest;
    if (const auto* s = std::get_if<curve::Sequence>(&c)) {
      return sequence::sample(s->keyframes, s->keyframes.empty() ? 0.0 : s->keyframes.back().time).a;
    }
    if (std::holds_alternative<curve::Spin>(c)) return 0.0f;
    return 1.0f;
  }
  const float p = static_cast<float>(progress(t));
  if (const auto* pulse = std::get_if<curve::Pulse>(&c)) {
    // Folds the cycle into a rise and a fall: progress 0.25 and 0.75 both give 0.5, so the pulse
    // returns to its first value without a jump.
    const float tri = p < 0.5f ? 2.0f * p : 2.0f * (1.0f - p);
    static constexpr float ease[4] = {0.42f, 0.0f, 0.58f, 1.0f};
    const float y = easing::cubic_bezier(ease, tri).value;
    return pulse->from + y * (pulse->to - pulse->from) * intensity_.value_at(t);
  }
  if (const auto* w = std::get_if<curve::Wave>(&c)) {
    // With shared time 2.5, period 2 and offset 0.5 the position is 1.25 - 0.5 = 0.75. The
    // division is done in double so that a large shared time keeps its fraction.
    double qd = std::fmod(shared / static_cast<double>(w->period) - static_cast<double>(w->offset), 1.0);
    if (qd < 0.0) qd += 1.0;
    const float q = static_cast<float>(qd);
    if (w->points.empty()) return 1.0f;
    for (std::size_t i = 0; i < w->points.size(); ++i) {
      if (w->points[i].x >= q) {
        // Positions before the first point hold its y, and those past the last point hold the last
        // y.
        if (i == 0) return w->points[0].y;
        const Stop a = w->points[i - 1];
        const Stop b = w->points[i];
        // The minimum width keeps two points at the same x from dividing by zero.
        return (q - a.x) * (b.y - a.y) / std::fmax(b.x - a.x, 1e-6f) + a.y;
      }
    }
    return w->points.back().y;
  }
  if (const auto* s = std::get_if<curve::Sequence>(&c)) {
    if (s->keyframes.empty()) base::fatal("index out of bounds: the len is 0 but the index is 0");
    const double last = s->keyframes.back().time;
    // The period stretches the keyframes: at progress 0.5 with a last keyframe at 0.8, the sample
    // is taken at 0.4.
    const double time = finished_ ? last : static_cast<double>(p) * last;
    return sequence::sample(s->keyframes, time).a;
  }
  if (std::holds_alternative<curve::Spin>(c)) return p * 6.2831855f;
  return 1.0f;
}

std::optional<Vec2> Loop::offset(bool reduced, double t) const {
  Vec2 from, to;
  Easing e;
  if (const auto* s = std::get_if<curve::Sweep>(&spec_.curve)) {
    from = s->from;
    to = s->to;
    e = s->easing;
  } else if (const auto* w = std::get_if<curve::Swing>(&spec_.curve)) {
    from = w->from;
    to = w->to;
    e = Easing::ease_in_out();
  } else {
    return std::nullopt;
  }
  // Reduced motion rests halfway between the two ends, so a swing from -10 to 10 stays at 0.
  const float k = reduced ? 0.5f : e.sample(static_cast<float>(progress(t))).value;
  const float i = intensity_.value_at(t);
  return Vec2{(from.x + (to.x - from.x) * k) * i, (from.y + (to.y - from.y) * k) * i};
}

bool Loop::is_active(double t) const {
  if (is_sequence()) return !finished_ && start_ <= t && t < start_ + spec_.period;
  if (intensity_.goals[0] > 0.0f && t >= start_) return true;
  // With the goal no longer above 0, the loop stays active until its fade-out segment ends.
  const Segment& s = intensity_.segments[0];
  return !s.is_rest() && t < s.end;
}

void Loop::shift(double dt) {
  // Start and segments move together, so a clock that jumps by the same dt sees unchanged progress
  // and intensity.
  start_ += dt;
  for (Segment& s : intensity_.segments) {
    s.start += dt;
    s.end += dt;
  }
}

// An earlier start means more elapsed time: with period 2, a dt of 0.5 moves a running loop on by
// a quarter of its cycle.
void Loop::advance(double dt) { start_ -= dt; }

}  // namespace kelp_motion::looping
