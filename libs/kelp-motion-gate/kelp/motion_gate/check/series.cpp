/*
 * Looks through a series of values for steps that snap, flash out and back, or come in two parts
 * with a short rest between. scan() runs one Scan: a first pass judges each step with its
 * neighbours, and a second pairs up runs of movement. The second pass depends on the claims and
 * findings left by the first, so that one change is not reported twice. limits_for() turns limits
 * in seconds into the frame counts used here.
 */
#include "kelp/motion_gate/check/series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "kelp/motion_gate/check/painted_table.h"
#include "kelp/motion_gate/defects.h"

namespace kelp::motion_gate::check::series {
namespace {

// Comparing with max - a avoids the overflow it tests for. rounded_frames() can return the
// maximum, and settle_after() adds to it.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

float dot(const Value& a, const Value& b) {
  float sum = 0;
  for (std::size_t k = 0; k < a.size(); ++k) sum += a[k] * b[k];
  return sum;
}

Value minus(const Value& a, const Value& b) {
  Value d{};
  for (std::size_t k = 0; k < a.size(); ++k) d[k] = a[k] - b[k];
  return d;
}

// Meant for a single run(): the findings are moved out and the claims stay set. It keeps
// references to the limits and the weight, which must outlive it.
class Scan {
 public:
  Scan(std::span<const SeriesSample> s, const SeriesLimits& limits, const Weight& weight)
      : s_(s), n_(s.size()), lim_(limits), weight_(weight), claimed_(s.size(), 0) {}

  std::vector<SeriesFinding> run() {
    for (std::uint64_t i = 1; i < n_; ++i) first_pass(i);
    second_pass();
    // The second pass appends its findings after those of the first, so the list has to be put in
    // frame order again.
    std::ranges::stable_sort(out_, {}, &SeriesFinding::at);
    return std::move(out_);
  }

 private:
  bool present(std::uint64_t j) const { return j < n_ && s_[j].present; }
  const Value& at(std::uint64_t j) const { return s_[j].value; }
  // Both samples must be present.
  float step(std::uint64_t j) const { return painted::distance(at(j), at(j - 1)); }
  // A missing sample counts as rest. At frame 0, j - 1 wraps to an index that present() rejects,
  // so the start of the series is rest too.
  bool rest_like(std::uint64_t j) const { return !present(j) || !present(j - 1) || step(j) < lim_.rest; }
  bool move(std::uint64_t j) const { return present(j) && present(j - 1) && step(j) >= lim_.rest; }

  void first_pass(std::uint64_t i) {
    if (!present(i) || !present(i - 1)) return;
    const float h = step(i);
    // A value that holds still gives nothing at any weight; most steps are such.
    if (h == 0) return;
    const float w = weight_(i);
    if (w <= 0) return;
    const float g = h * w;
    // A NaN snap limit turns snaps off, as no comparison with it holds. It is kept out of
    // std::min, which would return the NaN and disable the early exit below.
    const float bound = std::isnan(lim_.snap) ? lim_.flash : std::min(lim_.snap, lim_.flash);
    if (g < bound) return;
    const float before = i >= 2 && present(i - 2) ? step(i - 1) : 0;
    const float after = i + 1 < n_ && present(i + 1) ? step(i + 1) : 0;
    // Flashes are tried first because a flash's outward step can look like a snap. Below a quarter
    // of h a neighbouring step is small enough for this one to stand alone.
    if (before < h / 4 && flash_out_and_back(i, h, w)) return;
    if (after < h / 4 && !claimed_[i] && flash_drift_back(i, h, w)) return;
    if (!claimed_[i] && g >= lim_.snap && before < h / 4 && after < h / 4)
      out_.push_back({.kind = "snap", .at = i, .from = i - 1, .to = i, .size = h});
  }

  // Finds where the value comes to rest after step i: the first missing frame, or the first of two
  // resting steps in a row. Without either it returns the end of the window, which can equal n_,
  // so the caller clamps it.
  std::uint64_t settle_after(std::uint64_t i) const {
    const std::uint64_t end = std::min<std::uint64_t>(n_, saturating_add(i, saturating_add(lim_.window_frames, 1)));
    for (std::uint64_t j = i + 1; j < end; ++j) {
      if (!present(j)) return j;
      if (rest_like(j) && (j + 1 == n_ || rest_like(j + 1))) return j;
    }
    return std::max(end, i + 1);
  }

  bool flash_out_and_back(std::uint64_t i, float h, float w) {
    const std::uint64_t settle = settle_after(i);
    const std::uint64_t to = std::min(settle, n_ - 1);
    const Value& landing = present(to) ? at(to) : at(settle - 1);
    // Measures how far the peak lies off the way from start to landing. Going 0, 1, 0 gives 1, a
    // flash; going 0, 1, 1 gives 0, a plain change.
    const float x = segment_distance(at(i), at(i - 1), landing);
    if (!(x >= h / 2 && w * x >= lim_.flash)) return false;
    out_.push_back({.kind = "flash", .at = i, .from = i - 1, .to = to, .size = x});
    claimed_[i] = 1;
    // Claims the first large step back, so that the return is not reported as a snap of its own.
    for (std::uint64_t j = i + 1; j <= to; ++j) {
      if (present(j) && present(j - 1) && step(j) >= h / 2) {
        claimed_[j] = 1;
        break;
      }
    }
    return true;
  }

  // The mirror case: the value drifts away from rest in steps below h / 2, then step i brings it
  // back at once.
  bool flash_drift_back(std::uint64_t i, float h, float w) {
    std::uint64_t lo = lim_.window_frames > i ? 0 : i - lim_.window_frames;
    // Keeps lo at 2 or more, so that rest_like(m - 1) reads samples that exist.
    if (lo < 3) lo = 2;
    if (lo >= i - 1) return false;
    std::optional<std::uint64_t> rest;
    for (std::uint64_t m = i - 2; m >= lo; --m) {
      if (present(m) && rest_like(m) && rest_like(m - 1)) {
        rest = m;
        break;
      }
      if (m == lo) break;
    }
    if (!rest) return false;
    for (std::uint64_t k = *rest + 1; k < i; ++k)
      if (!present(k) || !present(k - 1) || step(k) >= h / 2) return false;
    const float x = segment_distance(at(i - 1), at(*rest), at(i));
    if (!(x >= h / 2 && w * x >= lim_.flash)) return false;
    out_.push_back({.kind = "flash", .at = i, .from = *rest, .to = i, .size = x});
    claimed_[i] = 1;
    return true;
  }

  struct Run {
    std::uint64_t start = 0, end = 0;
  };

  // Runs are counted in steps, so the value before a run is at start - 1. For 0, 0, 1, 2, 2 the
  // steps 2 and 3 move, giving start 2 and end 3.
  std::vector<Run> runs() const {
    std::vector<Run> found;
    for (std::uint64_t j = 1; j < n_; ++j) {
      if (!move(j)) continue;
      const std::uint64_t p = j;
      while (j + 1 < n_ && move(j + 1)) ++j;
      found.push_back({.start = p, .end = j});
    }
    return found;
  }

  bool all_present(std::uint64_t from, std::uint64_t to) const {
    for (std::uint64_t j = from; j <= to; ++j)
      if (!present(j)) return false;
    return true;
  }

  bool taken(std::uint64_t frame) const {
    return std::ranges::any_of(out_, [&](const SeriesFinding& f) { return f.at == frame; });
  }

  void second_pass() {
    const std::vector<Run> found = runs();
    for (std::size_t k = 0; k + 1 < found.size(); ++k) {
      const Run& r = found[k];
      const Run& next = found[k + 1];
      // Counts the still steps between the runs: an end of 5 and a start of 9 leave 3. Separate
      // runs have at least one between them, so this cannot wrap.
      const std::uint64_t rest = next.start - r.end - 1;
      if (rest < lim_.min_rest_frames || rest > lim_.max_rest_frames) continue;
      if (!all_present(r.start, next.end)) continue;
      const Value first = minus(at(r.end), at(r.start - 1));
      const Value second = minus(at(next.end), at(next.start - 1));
      const float d1 = std::sqrt(dot(first, first)), d2 = std::sqrt(dot(second, second));
      const float w = weight_(next.start);
      if (w * d1 < lim_.flash || w * d2 < lim_.flash) continue;
      // Both moves must point roughly the same way, within about 45 degrees; a move and its return
      // fail this.
      if (!(dot(first, second) > 0.7f * d1 * d2)) continue;
      // With three runs in a row, the finding for the first pair is dated to the second run's
      // start, so the next pair is skipped.
      if (claimed_[next.start] || taken(r.start) || taken(next.start)) continue;
      out_.push_back({.kind = "changes-twice", .at = next.start, .from = r.start - 1, .to = next.end, .size = d1 + d2});
    }
  }

  std::span<const SeriesSample> s_;
  std::uint64_t n_;
  const SeriesLimits& lim_;
  const Weight& weight_;
  std::vector<std::uint8_t> claimed_;
  std::vector<SeriesFinding> out_;
};

}  // namespace

std::vector<SeriesFinding> scan(std::span<const SeriesSample> samples, const SeriesLimits& limits,
                                const Weight& weight) {
  return Scan(samples, limits, weight).run();
}

float segment_distance(const Value& p, const Value& a, const Value& b) {
  const Value d = minus(b, a);
  const float len = dot(d, d);
  // The ends coincide, so the distance to either will do and the division by len is avoided.
  if (len < 1e-12f) return painted::distance(p, a);
  const float t = std::clamp(dot(minus(p, a), d) / len, 0.0f, 1.0f);
  Value nearest{};
  for (std::size_t k = 0; k < nearest.size(); ++k) nearest[k] = a[k] + t * d[k];
  return painted::distance(p, nearest);
}

float unit_weight(std::uint64_t) { return 1; }

std::uint64_t rounded_frames(double seconds, double fps) {
  const double v = std::round(seconds * fps);
  // Written as a negation so that NaN gives 0 as well.
  if (!(v > 0)) return 0;
  // Converting a double of 2^64 or more would be undefined, so it becomes the maximum.
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// At 60 frames a second the window is 0.4 × 60 = 24 frames.
SeriesLimits limits_for(double fps, float rest) {
  return {.min_rest_frames = 2,
          .max_rest_frames = rounded_frames(threshold_of("changes-twice"), fps),
          .window_frames = rounded_frames(0.4, fps),
          .snap = threshold_of("snap"),
          .flash = threshold_of("flash"),
          .rest = rest};
}

}  // namespace kelp::motion_gate::check::series
