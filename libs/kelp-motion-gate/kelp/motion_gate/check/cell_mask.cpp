/*
 * Builds a grid of 12-unit cells for one frame, with bits telling where recorded elements changed
 * since the frame before, where they are in motion and which intents they carry. frame_mask runs
 * mark_track over the tracks and then adds the tooltips. Marks go through mark_rect, which only
 * ORs bits in, so overlapping elements add to each other and their order does not matter.
 */
#include "kelp/motion_gate/check/cell_mask.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kelp/motion_gate/check/painted_table.h"

namespace kelp::motion_gate::check::regions {
namespace {

using painted::PaintedKind;
using painted::PaintedState;

// Exact comparison without tolerance; a NaN differs from everything, itself included.
bool differs(float a, float b) { return !(a == b); }

bool differs(const el::Color& a, const el::Color& b) {
  return differs(a.r, b.r) || differs(a.g, b.g) || differs(a.b, b.b) || differs(a.a, b.a);
}

// Empty when the track has no sample for the frame, when the painted list is shorter than the
// sample index, or when the state is marked absent.
std::optional<PaintedState> state_at(const ElementTrack& track, std::uint64_t frame) {
  const std::optional<std::size_t> i = sample_index_at(track, frame);
  if (!i || *i >= track.painted.size()) return std::nullopt;
  const PaintedState p = painted::painted_state(track.painted[*i]);
  if (p.kind == PaintedKind::absent) return std::nullopt;
  return p;
}

// The guard keeps the unsigned subtraction from wrapping: frame 1 with back 2 gives null.
const TrackSample* sample_before(const ElementTrack& track, std::uint64_t frame, std::uint64_t back) {
  return frame >= back ? sample_at(track, frame - back) : nullptr;
}

// The largest single change counts, not the sum. Scale is weighted by 100, so an edge moved by 3
// and a scale going from 1 to 1.05 give a step of about 5. A missing sample gives 0.
float geometry_step(const TrackSample* a, const TrackSample* b) {
  if (!a || !b) return 0;
  float step = 0;
  for (std::size_t e = 0; e < 4; ++e) {
    step = std::fmax(step, std::fabs(b->rect[e] - a->rect[e]));
    step = std::fmax(step, std::fabs(b->vis[e] - a->vis[e]));
  }
  return std::fmax(step, 100 * std::fabs(b->scale - a->scale));
}

// How far paint reaches past the box: blur 2 with shadow blur 8 gives 14.
float paint_outset(const std::optional<PaintedState>& p) { return p ? 3 * p->blur + p->shadow_blur : 0.0f; }

// Matches entries from one frame before to one after, so 9, 10 and 11 for frame 10. The 1 is added
// to the entry, since subtracting it from frame 0 would wrap.
bool text_changes_near(const ElementTrack& track, std::uint64_t frame) {
  const auto near = [&](const std::pair<std::uint64_t, std::string>& e) {
    return e.first + 1 >= frame && e.first <= frame + 1;
  };
  return std::ranges::any_of(track.texts, near) || std::ranges::any_of(track.shown_texts, near);
}

std::uint16_t intent_of(const std::optional<PaintedState>& a, const std::optional<PaintedState>& b) {
  return static_cast<std::uint16_t>((a ? a->intent : 0) | (b ? b->intent : 0));
}

void mark_track(CellMask& mask, const MotionRecording& rec, const std::unordered_set<std::size_t>& looping,
                std::size_t t, std::uint64_t g) {
  const ElementTrack& track = rec.tracks[t];
  // Four samples around the frame, at g-2, g-1, g and g+1, give the three steps d1, d2 and d3; d2
  // is the one into this frame.
  const TrackSample* s2 = sample_before(track, g, 2);
  const TrackSample* s1 = sample_before(track, g, 1);
  const TrackSample* s0 = sample_at(track, g);
  const TrackSample* s3 = sample_at(track, g + 1);
  const std::optional<PaintedState> p1 = g >= 1 ? state_at(track, g - 1) : std::nullopt;
  const std::optional<PaintedState> p0 = state_at(track, g);
  const float outset = std::fmax(0.0f, std::fmax(paint_outset(p1), paint_outset(p0)));
  const float d1 = s2 && s1 ? geometry_step(s2, s1) : 0;
  const float d2 = s1 && s0 ? geometry_step(s1, s0) : 0;
  const float d3 = s0 && s3 ? geometry_step(s0, s3) : 0;
  const bool changed = (s1 == nullptr) != (s0 == nullptr) ||
                       (s1 && s0 && (d2 > 0.01f || std::fabs(s0->opacity - s1->opacity) > 0.001f)) ||
                       painted_changed(track, g);
  // Both boxes are marked, so the cells an element left count as changed as well as those it
  // entered.
  if (changed)
    for (const TrackSample* s : {s1, s0})
      if (s) mark_rect(mask, s->vis, outset, cell_bit::changed);
  if (!s1 && !s0) return;
  const float around = std::fmax(d1, d3);
  // A step is smooth when a neighbouring step is of similar size. Steps 4, 10, 5 pass, as 10 is
  // below 3 * 5 + 2 = 17; a lone jump 0, 40, 0 fails because nothing moves around it.
  const bool smooth = around > 0.25f && d2 > 0.25f && d2 <= 3 * around + 2;
  const bool flagged = (s1 && (s1->flags & sample_flag::animating)) || (s0 && (s0->flags & sample_flag::animating));
  const bool moving = text_changes_near(track, g) || smooth || flagged || looping.contains(t);
  const std::uint16_t intent = intent_of(p1, p0);
  // Reaches one cell further than the changed mark and also covers the next frame's box.
  const auto mark_three = [&](std::uint8_t bit) {
    for (const TrackSample* s : {s1, s0, s3})
      if (s) mark_rect(mask, s->vis, outset + 12, bit);
  };
  if (moving) mark_three(cell_bit::moving);
  if (intent & 0x40) mark_three(cell_bit::intends_flash);
  // Intent 0x10 passes this test and the next, so it sets both bits, while 0x20 sets only this
  // one.
  if (intent & 0x30) mark_three(cell_bit::intends_snap);
  if (intent & 0x10) mark_three(cell_bit::intends_changes_twice);
}

// Clamps before the cast, because converting a double that does not fit the integer type is
// undefined. Negative values and NaN become 0.
std::uint64_t cell_bound(double v, std::uint64_t cap) {
  if (!(v > 0)) return 0;
  return v >= static_cast<double>(cap) ? cap : static_cast<std::uint64_t>(v);
}

}  // namespace

void mark_rect(CellMask& mask, const Box& r, float grow, std::uint8_t bit) {
  if (!(r.w > 0) && !(r.h > 0)) return;
  // Start rounds down and end rounds up, so a partly covered cell counts: x 10 and width 20
  // without grow cover columns 0 to 2, with c1 = 3 exclusive.
  const std::uint64_t c0 = cell_bound(std::floor((r.x - grow) / 12.0), mask.width);
  const std::uint64_t c1 = cell_bound(std::ceil((r.x + r.w + grow) / 12.0), mask.width);
  const std::uint64_t r0 = cell_bound(std::floor((r.y - grow) / 12.0), mask.height);
  const std::uint64_t r1 = cell_bound(std::ceil((r.y + r.h + grow) / 12.0), mask.height);
  // A box wholly outside the grid has both bounds clamped to the same edge and ends here.
  if (c0 >= c1 || r0 >= r1) return;
  for (std::uint64_t row = r0; row < r1; ++row)
    for (std::uint64_t col = c0; col < c1; ++col) mask.cells[row * mask.width + col] |= bit;
}

CellMask frame_mask(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping, std::uint64_t frame,
                    std::uint64_t width, std::uint64_t height) {
  CellMask mask{.width = width, .height = height, .cells = std::vector<std::uint8_t>(width * height, 0)};
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) mark_track(mask, rec, looping, t, frame);
  // The help bubble comes and goes over whatever is under it.
  for (const std::uint64_t g : {frame >= 1 ? frame - 1 : frame, frame})
    if (g < rec.tooltips.size() && rec.tooltips[g]) mark_rect(mask, *rec.tooltips[g], 12, cell_bit::moving);
  return mask;
}

// False when either frame has no painted state; mark_track notices an element coming or going by
// its samples instead.
bool painted_changed(const ElementTrack& track, std::uint64_t frame) {
  if (frame == 0) return false;
  const std::optional<PaintedState> a = state_at(track, frame - 1);
  const std::optional<PaintedState> b = state_at(track, frame);
  if (!a || !b) return false;
  if (differs(a->fill, b->fill) || differs(a->border, b->border) || differs(a->text_color, b->text_color) ||
      differs(a->shadow, b->shadow) || differs(a->gradient_from, b->gradient_from) ||
      differs(a->outline, b->outline) || differs(a->gradient_to, b->gradient_to))
    return true;
  if (differs(a->radius, b->radius) || differs(a->border_width, b->border_width) || differs(a->blur, b->blur) ||
      differs(a->backdrop_blur, b->backdrop_blur) || differs(a->shadow_blur, b->shadow_blur))
    return true;
  if (a->has_effect != b->has_effect) return true;
  if (a->has_effect)
    for (std::size_t k = 0; k < 4; ++k)
      if (differs(a->effect_params[k], b->effect_params[k])) return true;
  // Image id and version are compared only when both states are images; a switch between image and
  // any other kind is a change by itself.
  const bool image_a = a->kind == PaintedKind::image, image_b = b->kind == PaintedKind::image;
  if (image_a != image_b) return true;
  return image_a && (a->image_id != b->image_id || a->image_version != b->image_version);
}

}  // namespace kelp::motion_gate::check::regions
