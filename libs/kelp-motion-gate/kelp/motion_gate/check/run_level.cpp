// Checks of recorded per-frame state: a loop's phase that skips, a view rebuilt during a
// scroll, and frames asked for long after the run's motion ended.
#include <algorithm>
#include <cmath>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

// The position is the bit number in a commit's causes, so bits 0 and 2 read as "poll, layout".
constexpr const char* kCauseNames[10] = {"poll",     "input",  "layout",  "read",  "dirty",
                                         "relayout", "settle", "virtual", "route", "instant"};

// Tells whether the phase stays at exactly 1 for two samples in a row. loop_jump leaves such a
// track out.
bool rests_at_one(const ElementTrack& t) {
  for (std::size_t i = 1; i < t.samples.size(); ++i)
    if (t.samples[i].loop_phase == 1.0f && t.samples[i - 1].loop_phase == 1.0f) return true;
  return false;
}

// fmod keeps the sign of its argument, so negative results are moved up by one turn: -0.25 becomes
// 0.75.
float wrapped(float v) {
  float r = std::fmod(v, 1.0f);
  return r < 0 ? r + 1.0f : r;
}

std::string cause_names(std::uint16_t bits) {
  std::string out;
  for (std::size_t b = 0; b < 10; ++b) {
    if (!(bits & (1u << b))) continue;
    if (!out.empty()) out += ", ";
    out += kCauseNames[b];
  }
  return out;
}

}  // namespace

void loop_jump(PassState& s) {
  const std::uint64_t q = frames_of(0.1, s.rec.fps);
  for (const ElementTrack& track : s.rec.tracks) {
    if (rests_at_one(track)) continue;
    std::vector<std::pair<std::uint64_t, float>> phases;
    for (const TrackSample& x : track.samples)
      if (!std::isnan(x.loop_phase)) phases.emplace_back(x.frame, x.loop_phase);
    const std::vector<loops::PhaseStep> advancing = loops::advancing_steps(loops::phase_steps(phases, q));
    // At least four steps are needed before their median is taken as the usual one.
    if (advancing.size() <= 3) continue;
    std::vector<float> sorted;
    for (const loops::PhaseStep& p : advancing) sorted.push_back(p.step);
    std::ranges::sort(sorted);
    // The median is hardly moved by the odd jump being looked for, as a mean would be. For an even
    // count this is the upper of the two middle steps.
    const float usual = sorted[sorted.size() / 2];
    for (const loops::PhaseStep& p : advancing) {
      // A step over several frames is held against as many usual steps. With a usual 0.02, a step
      // of 0.16 over 3 frames is off by 0.10 and is reported, while 0.06 is off by 0.
      const float dev = wrapped(p.step - static_cast<float>(p.gap) * usual);
      // The phase is circular, so a deviation of 0.99 counts as 0.01. A NaN fails the comparison
      // and is skipped.
      if (!(std::min(dev, 1 - dev) > 0.03f)) continue;
      s.findings.push_back({.kind = "loop-jump", .subject = short_key(track.key), .frame = p.frame,
                            .detail = "phase stepped " + fixed(p.step, 3) +
                                      (p.gap >= 2 ? " over " + std::to_string(p.gap) + " frames" : "") +
                                      " where it steps " + fixed(usual, 3) + " a frame"});
      // Only the first jump of a track is reported.
      break;
    }
  }
}

void scroll_commit(PassState& s) {
  const std::vector<FrameCommit>& c = s.rec.commits;
  for (std::size_t a = 0; a < c.size();) {
    if (!c[a].scrolling) {
      ++a;
      continue;
    }
    // From here b runs to the end of this stretch of scrolling frames, so the stretch is a up to
    // but not including b, and bits gathers the causes of all its frames.
    std::size_t b = a;
    std::uint16_t bits = 0;
    while (b < c.size() && c[b].scrolling) bits |= c[b++].causes;
    const std::vector<std::uint64_t> commits = commits::scan(s.rec, a, b);
    const std::size_t n = commits.size();
    // Both limits must be met: a scroll of 40 frames needs 10 commits, while one of 20 needs 6,
    // although a quarter of it is 5. It also means the list is not empty when front is read.
    if (n >= 6 && static_cast<double>(n) >= 0.25 * static_cast<double>(b - a))
      s.findings.push_back({.kind = "scroll-commit", .subject = "frame", .frame = commits.front(),
                            .detail = "ran the view on " + std::to_string(n) + " of the " + std::to_string(b - a) +
                                      " frames of a scroll (" + cause_names(bits) +
                                      "): the debug build's `kelp:` warning names the site"});
    // The stretch holds at least one frame, so this always moves forward.
    a = b;
  }
}

void wakes_after_end(PassState& s) {
  if (!s.rec.motion_end) return;
  const std::uint64_t m = *s.rec.motion_end, sec = frames_of(1, s.rec.fps), n = s.rec.frame_count;
  // With m = 100 and sec = 60 the recording needs at least 161 frames, and 160 is the first one
  // looked at.
  if (!(m + sec < n)) return;
  for (std::uint64_t f = m + sec; f < n; ++f) {
    // The list may be shorter than the recording; frames past its end count as not animating.
    if (f >= s.rec.animating.size() || !s.rec.animating[f]) continue;
    s.findings.push_back({.kind = "wakes-after-end", .subject = "frame", .frame = f,
                          .detail = "asked for a frame " + fixed(static_cast<double>(f - m) / s.rec.fps, 2) +
                                    " s after the motion ended"});
    // One finding is enough, so later frames are not looked at.
    return;
  }
}

}  // namespace kelp::motion_gate::check
