// Edges of the laid-out rect that step several points in one frame between still frames
// (jumps), or whose per-frame step changes abruptly while moving (jerks).
#include <cmath>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

// A sample takes part in step checks only if it is neither animating nor skipped, is present, has
// an opacity of at least 0.25 and is visible in the viewport.
bool geometry_counts(const TrackSample& s, const Viewport& viewport) {
  return !(s.flags & (sample_flag::animating | sample_flag::skip)) && is_present(s) && s.opacity >= 0.25f &&
         is_visible(s, viewport);
}

// An input one frame earlier also counts, as its effect may show a frame late. The f > 0 test
// keeps the unsigned subtraction from wrapping at frame 0.
bool kick_near(const PassState& s, std::uint64_t f) {
  return has_kick_at(s.rec.kicks, f) || (f > 0 && has_kick_at(s.rec.kicks, f - 1));
}

bool near(float a, float b) { return std::fabs(a - b) <= 0.25f; }

// Another element grew at an input by the step and pushed this one (or was pushed the same way).
bool reflowed(const PassState& s, std::size_t t, std::uint64_t f, float step) {
  const ElementTrack& track = s.rec.tracks[t];
  const TrackSample* me = sample_at(track, f - 1);
  for (const ElementTrack& other : s.rec.tracks) {
    // Ancestors and descendants are left out: their boxes nest with this one, so a matching size
    // change there is no push from a neighbour.
    if (&other == &track || is_path_ancestor(other.key, track.key) || is_path_ancestor(track.key, other.key)) continue;
    const TrackSample* a = sample_at(other, f - 1);
    const TrackSample* b = sample_at(other, f);
    if (a == nullptr || b == nullptr) continue;
    // Signs are ignored here, so a neighbour that shrinks by the step also passes; the direction
    // is tested below through its bottom or top edge.
    if (!near(std::fabs(b->rect.h - a->rect.h), std::fabs(step))) continue;
    const float bottom_before = a->rect.y + a->rect.h, bottom_after = b->rect.y + b->rect.h;
    // Example: a panel at y 0 grows from 100 to 120 high, so its bottom moves by 20. A row at y
    // 100 that steps by +20 is explained by it.
    const bool above = me->rect.y + 0.5f >= bottom_before && near(bottom_after - bottom_before, step);
    // The other case is a neighbour underneath whose top moved by the same step while its height
    // changed by that amount.
    const bool below = near(b->rect.y - a->rect.y, step) && a->rect.y >= me->rect.y + me->rect.h - 0.5f;
    if (above || below) return true;
  }
  return false;
}

// Streaming text that grows moves its element.
bool text_grew(const ElementTrack& track, std::uint64_t f) {
  // Growth means the old text is a prefix of the new one: "Hel" to "Hello" excuses the step, a
  // replaced text does not.
  for (std::size_t k = 1; k < track.texts.size(); ++k)
    if (track.texts[k].first == f && track.texts[k].second.starts_with(track.texts[k - 1].second)) return true;
  return false;
}

CarriedQuery carried_query(const PassState& s, std::size_t t, std::size_t i, std::size_t edge, float step, bool input) {
  const ElementTrack& track = s.rec.tracks[t];
  return {.samples = track.samples, .index = i, .viewport = s.rec.viewport, .kicks = s.rec.kicks,
          .tracks = s.rec.tracks, .track = t, .frame = track.samples[i].frame, .edge = edge, .delta = step,
          .check_input = input};
}

void jump(PassState& s, std::size_t t, std::size_t edge, std::size_t i, float step, std::uint8_t flags) {
  const ElementTrack& track = s.rec.tracks[t];
  const std::uint64_t f = track.samples[i].frame;
  // From here each return is an excuse for the step: scrolling at an input, a moving parent, a
  // reflow at an input (y only), or growing text.
  if ((flags & sample_flag::in_scroll) && kick_near(s, f)) return;
  if (moved_with_parent(s.rec.tracks, t, f, edge, step)) return;
  if (edge == 1 && kick_near(s, f) && reflowed(s, t, f, step)) return;
  if (text_grew(track, f)) return;
  const std::size_t carried = carried_count(carried_query(s, t, i, edge, step, true));
  const float vis = visible_step(track.samples, s.rec.viewport, edge, i);
  // A step of the laid-out edge that hardly moves the visible part is dropped, unless other
  // elements were carried along.
  if (std::fabs(vis) < 2 && carried == 0) return;
  const TrackSample& now = track.samples[i];
  const TrackSample& before = track.samples[i - 1];
  std::string_view kind = "jump";
  // The first matching kind wins. The step into a track's second sample, when the first came after
  // warm-up, is an appear-then-jump. An offset-jump needs a y step, a box more than 1 pt taller
  // than its visible part and at least 3 carried elements.
  if (i - 1 == 0 && before.frame > s.rec.warmup_end)
    kind = "appear-then-jump";
  else if (edge == 1 && now.rect.h > now.vis.h + 1 && carried >= 3)
    kind = "offset-jump";
  std::string detail = std::string(kEdgeNames[edge]) + " " + fixed(before.rect[edge], 1) + " → " +
                       fixed(now.rect[edge], 1) + " (" + signed_fixed(step, 1) + " pt) in one frame";
  if (kind == "offset-jump") detail += ", carrying " + std::to_string(carried) + " elements";
  s.candidates.push_back({.track = t, .finding = {.kind = kind, .subject = short_key(track.key), .frame = f,
                                                  .detail = std::move(detail)}});
}

void jerk(PassState& s, std::size_t t, std::size_t edge, std::size_t i, float step, float prev, std::uint8_t flags) {
  const ElementTrack& track = s.rec.tracks[t];
  const std::uint64_t f = track.samples[i].frame;
  // Both steps must be real motion and differ by more than 10 pt. From 4 to 15 pt per frame
  // passes, from 4 to 14 does not.
  if ((flags & sample_flag::in_scroll) || std::fabs(step) < 0.5f || std::fabs(prev) < 0.5f ||
      std::fabs(step - prev) <= 10)
    return;
  if (moved_with_parent(s.rec.tracks, t, f, edge, step)) return;
  // The visible step into sample i - 1 itself needs a sample before it, hence i > 1.
  if (i > 1) {
    const float vis_now = visible_step(track.samples, s.rec.viewport, edge, i);
    const float vis_before = visible_step(track.samples, s.rec.viewport, edge, i - 1);
    if (std::fabs(vis_now - vis_before) <= 10 && carried_count(carried_query(s, t, i, edge, step, false)) == 0) return;
  }
  const double fps = s.rec.fps;
  s.candidates.push_back(
      {.track = t,
       .finding = {.kind = "jerk", .subject = short_key(track.key), .frame = f,
                   .detail = std::string(kEdgeNames[edge]) + " step " + signed_fixed(prev, 1) + " → " +
                             signed_fixed(step, 1) + " pt/frame (" + fixed(prev * fps, 0) + " → " +
                             fixed(step * fps, 0) + " pt/s)"}});
}

}  // namespace

void edge_step_candidates(PassState& s, std::size_t t, std::size_t edge) {
  const ElementTrack& track = s.rec.tracks[t];
  const std::vector<std::optional<float>> steps = edge_steps(track.samples, edge);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    if (!steps[i]) continue;
    const float step = *steps[i];
    const TrackSample& now = track.samples[i];
    const TrackSample& before = track.samples[i - 1];
    if (now.frame <= s.rec.warmup_end || !geometry_counts(now, s.rec.viewport) ||
        !geometry_counts(before, s.rec.viewport))
      continue;
    if (edge == 3 && (now.flags & sample_flag::following)) continue;
    // A missing previous step counts as standing still, so a step right after a gap can be a jump
    // but never a jerk.
    const float prev = steps[i - 1].value_or(0.0f);
    const bool next_moving = i + 1 < steps.size() && steps[i + 1] && std::fabs(*steps[i + 1]) >= 0.5f;
    const std::uint8_t flags = now.flags | before.flags;
    // A jump is a lone step between still frames: 0, 8, 0 is one. In 0, 8, 8 the 8 goes to the
    // jerk check, which drops it because the previous step is under 0.5, so the plain start of a
    // motion is not reported.
    if (std::fabs(step) >= 2 && std::fabs(prev) < 0.5f && !next_moving)
      jump(s, t, edge, i, step, flags);
    else
      jerk(s, t, edge, i, step, prev, flags);
  }
}

}  // namespace kelp::motion_gate::check
