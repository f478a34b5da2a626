/*
 * Carries captured text from its old rectangle to where its target's text lies in the current
 * paint, drawing the old and new copies over each other while they cross-fade. Each paint looks
 * the target up again by key, so a flight follows a target that moves or takes another node index.
 * Place and opacity are both derived from the flight's start and spring at the frame's time;
 * reduced motion replaces the spring with a short fade at the destination. What a paint stores in
 * the flight feeds later queries, such as the source's weight.
 */
#include "kelp/paint/feed/text_flights.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/input/exit_mask.h"
#include "kelp/paint/text_capture.h"
#include "kelp/paint/text_content.h"
#include "kelp/runtime/reads/effective_clip.h"
#include "kelp/window_state/window_state.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::paint::feed {
namespace {

// A flight's cross-fade in reduced motion, with no movement.
constexpr double kReducedFade = 0.15;
// Where the reduced-motion fade counts as done: 1 - 2^-25.
constexpr double kReducedDone = 0.9999999701976776;

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

bool matches(const std::string& key, const std::string& path, std::optional<std::string_view> own) {
  return kelp_layout::path_matches_key(key, path, own);
}

bool matches(const std::string& key, const commit::FlatNode& n) { return matches(key, n.key_path, n.key); }

// The first node the flight lands in; none when no node matches or every match leaves.
std::optional<std::uint32_t> target_of(const window_state::WindowState& rt, const TextFlight& f) {
  std::optional<std::uint32_t> first;
  // Starts true, so a search without a match returns none, just as one where every match is
  // exiting.
  bool all_leaving = true;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (!matches(f.target, rt.nodes[i])) continue;
    if (!first) first = i;
    all_leaving = all_leaving && input::exit_mask::is_exiting(rt, i);
  }
  if (all_leaving) return std::nullopt;
  return first;
}

// The spring's offset runs from -1 to 0, so an offset of -0.25 reads as progress 0.75. The clamp
// cuts off a bounce's overshoot: the text never passes its destination.
float progress_of(const TextFlight& f, double now) { return clamp01(1.0 + f.progress.sample(now).offset); }

double reduced_fade(const TextFlight& f, double now) { return std::clamp((now - f.start) / kReducedFade, 0.0, 1.0); }

bool landed(const TextFlight& f, double now, bool reduced) {
  // The threshold is the lowest double that rounds to 1.0f, so the fade ends exactly when `alphas`
  // gives the new copy 1 and the old copy 0.
  if (reduced) return reduced_fade(f, now) >= kReducedDone;
  return f.progress.ended(now);
}

el::Rect between(const el::Rect& a, const el::Rect& b, float p) {
  return {.x = a.x + p * (b.x - a.x),
          .y = a.y + p * (b.y - a.y),
          .width = a.width + p * (b.width - a.width),
          .height = a.height + p * (b.height - a.height)};
}

// Close to the destination's size it takes it; the edges lie on device pixels.
el::Rect snapped(el::Rect r, const el::Rect& to, float scale) {
  // A sixty-fourth of a device pixel, in points: 1/128 at scale 2.
  const float near = 1.0f / (64.0f * scale);
  if (std::fabs(r.width - to.width) <= near) r.width = to.width;
  if (std::fabs(r.height - to.height) <= near) r.height = to.height;
  const auto px = [&](float v) { return std::round(v * scale) / scale; };
  // Both edges are rounded and the size is taken from them, so the far edge lands on a pixel too.
  // At scale 2, x 10.3 with width 20.4 becomes 10.5 to 30.5, width 20.
  const float x0 = px(r.x), y0 = px(r.y), x1 = px(r.x + r.width), y1 = px(r.y + r.height);
  return {.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

struct Alphas {
  float old_text = 1, new_text = 0;
};

Alphas alphas(const TextFlight& f, double now, bool reduced, float destination_height) {
  if (reduced) {
    const float q = static_cast<float>(reduced_fade(f, now));
    return {.old_text = 1 - q, .new_text = q};
  }
  const float p = progress_of(f, now);
  // Heights more than 2 points apart get a quicker hand-over, the old copy gone at progress 0.25
  // and the new one full at 0.4; otherwise these fall at 0.4 and 0.5. At progress 0.2 the old copy
  // has 0.2 in the first case and 0.5 in the second.
  if (std::fabs(destination_height - f.old_rect.height) > 2.0f) {
    return {.old_text = clamp01(1.0 - 4.0 * p), .new_text = clamp01((p - 0.1) / 0.3)};
  }
  return {.old_text = clamp01(1.0 - p / 0.4), .new_text = clamp01(2.0 * p)};
}

// An instance drawn for `from` (points) moved and scaled onto `to`, faded by `alpha`
// and clipped to `clip` (device pixels).
draw::Instance carried(draw::Instance in, const el::Rect& from, const el::Rect& to, float scale, float alpha,
                       const draw::Vec4& clip) {
  // An empty source rectangle keeps the glyphs' own size instead of dividing by zero.
  const float sx = from.width > 0 ? to.width / from.width : 1.0f;
  const float sy = from.height > 0 ? to.height / from.height : 1.0f;
  // Instances are in device pixels, the rectangles in points. At scale 2, a glyph at pixel 30 lies
  // 5 points into a source at x 10; carried to x 50 at double width it starts at pixel 120.
  in.rect = {(in.rect.x / scale - from.x) * sx * scale + to.x * scale,
             (in.rect.y / scale - from.y) * sy * scale + to.y * scale, in.rect.z * sx, in.rect.w * sy};
  in.fill = {in.fill.x * alpha, in.fill.y * alpha, in.fill.z * alpha, in.fill.w * alpha};
  in.clip = clip;
  in.fade = draw::pack_clip_fade({0, 0, 0, 0}, clip, clip);
  return in;
}

// The target's clip in window space, limited to the window (device pixels).
draw::Vec4 target_clip(const window_state::WindowState& rt, std::uint32_t i, float scale) {
  const window_state::PaintedInput& painted = rt.input.painted;
  // The drawn table is read by node index, so it counts only while it has one entry per node;
  // otherwise just the window limits the clip.
  draw::Vec4 c = painted.drawn.size() == rt.nodes.size()
                     ? runtime::effective_clip_rect(i, painted.drawn, painted.layers)
                     : draw::CLIP_UNBOUNDED;
  return {std::max(c.x, 0.0f), std::max(c.y, 0.0f), std::min(c.z, rt.viewport[0] * scale),
          std::min(c.w, rt.viewport[1] * scale)};
}

}  // namespace

TextFlight start_flight(std::string source, std::string target, std::vector<draw::Instance> glyphs, el::Rect rect,
                        double now, float spring_duration, float spring_bounce) {
  // The progress runs as a displacement from -1 to 0, which `progress_of` shifts to 0 to 1. Until
  // the first paint the destination is the source's own rectangle and height.
  return {.source = std::move(source),
          .target = std::move(target),
          .old_glyphs = std::move(glyphs),
          .old_rect = rect,
          .progress = kelp_motion::Segment::from_spec(kelp_motion::MotionSpec::spring(spring_duration, spring_bounce),
                                                      now, -1.0f, 0.0f, 1.0f / 1024, 10.0f / 1024),
          .start = now,
          .destination_height = rect.height,
          .painted_rect = rect,
          .landing_rect = rect};
}

namespace {

// Moves flight `f` to this paint's place of its target, node `i`, and appends both
// copies' instances.
void paint_flight(TextFlight& f, const window_state::WindowState& rt, std::uint32_t i,
                  std::span<const build::DrawnRect> drawn, const FlightFrame& frame,
                  std::vector<draw::Instance>& instances) {
  const commit::FlatNode& node = rt.nodes[i];
  std::optional<paint::TextRect> destination;
  if (i < drawn.size()) {
    const build::DrawnRect& b = drawn[i];
    destination = paint::text_rect(node, {.x = b.x, .y = b.y, .width = b.w, .height = b.h}, frame.scale);
  }
  // Without a text rectangle for the target, the old copy fades where it was captured and no new
  // copy is drawn.
  const el::Rect to = destination ? destination->rect : f.old_rect;
  const float p = frame.reduced_motion ? 1.0f : progress_of(f, frame.now);
  const el::Rect now = snapped(between(f.old_rect, to, p), to, frame.scale);
  const Alphas a = alphas(f, frame.now, frame.reduced_motion, to.height);
  // Stored even when a copy draws nothing; `source_weight` reads the destination height from here.
  f.old_alpha = a.old_text;
  f.new_alpha = a.new_text;
  f.destination_height = to.height;
  f.painted_rect = now;
  f.landing_rect = to;
  const draw::Vec4 clip = target_clip(rt, i, frame.scale);
  if (a.old_text > 0) {
    for (const draw::Instance& g : f.old_glyphs) {
      instances.push_back(carried(g, f.old_rect, now, frame.scale, a.old_text, clip));
    }
  }
  if (destination && frame.text && a.new_text > 0) {
    // Laid out at the destination and then carried back to the moving rectangle, so both copies
    // cover the same area. The clip is left open here because `carried` sets the flight's own.
    const std::vector<draw::Instance> fresh =
        paint::text_glyphs(*frame.text, node, *destination, draw::CLIP_UNBOUNDED, frame.scale);
    for (const draw::Instance& g : fresh) instances.push_back(carried(g, to, now, frame.scale, a.new_text, clip));
  }
}

}  // namespace

bool TextFlights::paint(const window_state::WindowState& rt, std::span<const build::DrawnRect> drawn,
                        const FlightFrame& frame, std::vector<draw::Instance>& instances) {
  std::vector<TextFlight> in_air;
  for (TextFlight& f : flights_) {
    const std::optional<std::uint32_t> target = target_of(rt, f);
    if (!target) continue;  // gone or leaving: dropped unpainted
    paint_flight(f, rt, *target, drawn, frame, instances);
    // Checked after painting, so a landing flight is still drawn at its end in this frame. The
    // captured glyphs move along only with flights that stay.
    if (!landed(f, frame.now, frame.reduced_motion)) in_air.push_back(std::move(f));
  }
  flights_ = std::move(in_air);
  return !flights_.empty();
}

float TextFlights::source_weight(const std::string& key_path, std::optional<std::string_view> own_key, double now,
                                 bool reduced_motion) const {
  float weight = 0;
  for (const TextFlight& f : flights_) {
    if (!matches(f.source, key_path, own_key)) continue;
    const paint::LeavingFlight leaving{.start = f.start,
                                       .progress = progress_of(f, now),
                                       .old_height = f.old_rect.height,
                                       .destination_height = f.destination_height};
    // Several flights may leave one element; the one that shows most decides, and 0 means none
    // matches.
    weight = std::max(weight, paint::leaving_flight_weight(leaving, now, reduced_motion));
  }
  return weight;
}

bool TextFlights::is_target(const std::string& key_path, std::optional<std::string_view> own_key) const {
  return std::ranges::any_of(flights_, [&](const TextFlight& f) { return matches(f.target, key_path, own_key); });
}

bool TextFlights::involves(const std::string& key_path, std::optional<std::string_view> own_key) const {
  return std::ranges::any_of(flights_, [&](const TextFlight& f) {
    return matches(f.source, key_path, own_key) || matches(f.target, key_path, own_key);
  });
}

}  // namespace kelp::paint::feed
