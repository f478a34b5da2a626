// Overdraw search: where each instance draws, then a walk from the stream's end that keeps
// the opaque fills seen so far and cuts what lies beneath one of them.
//
// Pixel centres are judged as the shader judges them in exact arithmetic: a centre that
// lies exactly on a fill's opaque edge is opaque (its cover is exactly 1 there), one that
// lies exactly on the outer edge of a rect's soft edge or half a pixel outside its clip
// gets exactly zero from it. Frames snap boxes to whole pixels, so such centres are the
// rule, and a fill under a same-size fill is hidden.
#include "kelp/render/overdraw.h"

#include <algorithm>
#include <cmath>

#include "kelp/render/renderer.h"

namespace kelp::render {
namespace {

// The rasteriser places a quad's corners through the projection and back; this keeps a
// pixel centre that lies on a quad's edge, give or take that rounding, counted as shaded.
constexpr float QUAD_SLACK = 1.0f / 64;
// Beyond this, a coordinate cannot name a pixel of any target.
constexpr float FAR = 16777216.0f;
// Colours of the instances beneath stay within this, so no float target holds an
// infinity or a negative zero that a colour written over it with alpha 1 would not
// replace exactly.
constexpr float COLOUR_BOUND = 1e4f;
// A continuous corner's curve leaves each edge this many radii from the corner.
constexpr float CONTINUOUS_K = 1.52866483f;
// A few large hiders do the work; the list stays short so the walk stays linear, and a
// fill smaller than this hides too little to pay for the draws it splits.
constexpr std::size_t MOST_HIDERS = 16;
constexpr std::int64_t LEAST_HIDER_AREA = 32 * 32;

bool finite(const draw::Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool bounded_colour(const draw::Vec4& c) {
  auto ok = [](float v) { return v >= 0.0f && v <= COLOUR_BOUND; };  // false for NaN
  return ok(c.x) && ok(c.y) && ok(c.z) && ok(c.w);
}

std::int32_t whole(float v) { return static_cast<std::int32_t>(std::clamp(v, -FAR, FAR)); }

// The whole pixels [first, end) whose centres lie in [a, b], widened by slack.
std::pair<std::int32_t, std::int32_t> closed_span(float a, float b, float slack) {
  return {whole(std::ceil(a - 0.5f - slack)), whole(std::floor(b - 0.5f + slack)) + 1};
}

// The whole pixels [first, end) whose centres lie strictly inside (a, b).
std::pair<std::int32_t, std::int32_t> open_span(float a, float b) {
  return {whole(std::floor(a - 0.5f)) + 1, whole(std::ceil(b - 0.5f))};
}

PixelBox closed_box(const draw::Vec4& corners, float slack) {
  const auto [left, right] = closed_span(corners.x, corners.z, slack);
  const auto [top, bottom] = closed_span(corners.y, corners.w, slack);
  return {left, top, right, bottom};
}

PixelBox open_box(const draw::Vec4& corners) {
  const auto [left, right] = open_span(corners.x, corners.z);
  const auto [top, bottom] = open_span(corners.y, corners.w);
  return {left, top, right, bottom};
}

// The quad the vertex stage spans for an instance that is not turned: its rect grown by
// the kind's margin, cut to its band window. Corners as (x0, y0, x1, y1), possibly reversed.
draw::Vec4 quad(const draw::Instance& in) {
  const float k = in.params.y;
  float grow;
  if (k > 0.5f && k < 1.5f) {
    grow = 3.0f * in.params.z + 1.0f;
  } else if (k > 1.5f && k < 2.5f) {
    grow = 0.0f;
  } else if ((k > 2.5f && k < 3.5f) || (k > 4.5f && k < 9.5f)) {
    grow = 1.0f;
  } else {
    grow = 1.0f + 2.0f * in.params.z;
  }
  float lo_x = in.rect.x - grow, lo_y = in.rect.y - grow;
  float hi_x = lo_x + (in.rect.z + 2.0f * grow), hi_y = lo_y + (in.rect.w + 2.0f * grow);
  if (k < 1.5f && in.uv.z < 0.0f) {
    lo_x = std::max(lo_x, in.rect.x + in.uv.x);
    lo_y = std::max(lo_y, in.rect.y + in.uv.y);
    hi_x = std::max(std::min(hi_x, in.rect.x - in.uv.z), lo_x);
    hi_y = std::max(std::min(hi_y, in.rect.y + in.uv.w), lo_y);
  }
  return {std::min(lo_x, hi_x), std::min(lo_y, hi_y), std::max(lo_x, hi_x), std::max(lo_y, hi_y)};
}

// How far from the box's sides its corners reach in: a round corner by its radius, a
// continuous one by its curve's length along the edge; the largest of the four.
float corner_reach(const draw::Vec4& radii, float half_x, float half_y) {
  const float limit = std::min(half_x, half_y);
  float reach = 0;
  for (const float r : {radii.x, radii.y, radii.z, radii.w}) {
    reach = std::max(reach, r < 0 ? CONTINUOUS_K * std::min(-r, limit) : std::min(r, limit));
  }
  return reach;
}

// A rect (any kind below 0.5) with round corners gives exactly zero, bordered or not,
// where its box distance reaches its soft width: outside its box grown by that width, and
// outside its clip by half a pixel.
std::optional<PixelBox> rect_touched(const draw::Instance& in, const draw::Vec4& quad_corners) {
  const bool round = in.radii.x >= 0 && in.radii.y >= 0 && in.radii.z >= 0 && in.radii.w >= 0;
  if (!(in.params.y < 0.5f) || !round || !finite(in.radii) || !finite(in.params) || !finite(in.clip)) {
    return std::nullopt;
  }
  if (!(in.rect.z >= 0 && in.rect.w >= 0)) return std::nullopt;
  const float soft = std::max(in.params.z, 0.5f);
  const PixelBox lit =
      open_box({in.rect.x - soft, in.rect.y - soft, in.rect.x + in.rect.z + soft, in.rect.y + in.rect.w + soft});
  const PixelBox clipped = open_box({in.clip.x - 0.5f, in.clip.y - 0.5f, in.clip.z + 0.5f, in.clip.w + 0.5f});
  return intersect(intersect(lit, clipped), closed_box(quad_corners, QUAD_SLACK));
}

// A cheap first look: an opaque unbordered fill whose box is large enough to hide.
bool may_hide(const draw::Instance& in) {
  return in.params.y == 0.0f && in.params.x <= 0.0f && in.fill.w == 1.0f &&
         in.rect.z * in.rect.w >= static_cast<float>(LEAST_HIDER_AREA);
}

}  // namespace

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

std::optional<PixelBox> touched_pixels(const draw::Instance& in) {
  const float k = in.params.y;
  if (!std::isfinite(k) || (k > 7.5f && k < 9.5f) || k > 11.5f) return std::nullopt;
  if (k > 1.5f && k < 2.5f && in.params.x != 0.0f) return std::nullopt;  // a turned glyph
  if (!bounded_colour(in.fill) || !bounded_colour(in.border)) return std::nullopt;
  if (k > 3.5f && k < 4.5f && !bounded_colour(in.uv)) return std::nullopt;  // a gradient's second colour
  if (!finite(in.rect) || !std::isfinite(in.params.z) || (k < 1.5f && !finite(in.uv))) return std::nullopt;
  const draw::Vec4 corners = quad(in);
  if (const std::optional<PixelBox> rect = rect_touched(in, corners)) return rect;
  return closed_box(corners, QUAD_SLACK);
}

std::array<std::optional<PixelBox>, 2> opaque_pixels(const draw::Instance& in) {
  // Only then is the colour fill x cover(d) x clip alpha, with all three factors exactly 1
  // inside the box's soft edge and half a pixel inside the clip.
  const bool plain_fill = in.params.y == 0.0f && in.params.x <= 0.0f && in.fill.w == 1.0f;
  const bool hard_square_clip = in.fade.x == 0 && in.fade.y == 0 && in.fade.w == 0;
  if (!plain_fill || !hard_square_clip) return {};
  for (const float c : {in.fill.x, in.fill.y, in.fill.z}) {
    if (!std::isfinite(c) || c < 0.0f || std::signbit(c)) return {};
  }
  if (!finite(in.rect) || !finite(in.radii) || !finite(in.clip) || !finite(in.uv) || !std::isfinite(in.params.z)) {
    return {};
  }
  if (!(in.rect.z > 0.0f && in.rect.w > 0.0f)) return {};
  const float soft = std::max(in.params.z, 0.5f);
  const float half_x = in.rect.z * 0.5f, half_y = in.rect.w * 0.5f;
  const float centre_x = in.rect.x + half_x, centre_y = in.rect.y + half_y;
  const float reach = std::max(corner_reach(in.radii, half_x, half_y), soft);
  const draw::Vec4 corners = quad(in);
  auto region = [&](float inset_x, float inset_y) -> std::optional<PixelBox> {
    const PixelBox box = closed_box({std::max({centre_x - (half_x - inset_x), in.clip.x + 0.5f, corners.x}),
                                     std::max({centre_y - (half_y - inset_y), in.clip.y + 0.5f, corners.y}),
                                     std::min({centre_x + (half_x - inset_x), in.clip.z - 0.5f, corners.z}),
                                     std::min({centre_y + (half_y - inset_y), in.clip.w - 0.5f, corners.w})},
                                    0.0f);
    if (box.empty()) return std::nullopt;
    return box;
  };
  if (reach == soft) return {region(soft, soft), std::nullopt};
  return {region(reach, soft), region(soft, reach)};
}

void Overdraw::clear() {
  cuts_.clear();
  keys_.clear();
  size_.reset();
}

void Overdraw::resize(std::uint32_t count) {
  for (std::size_t i = count; i < may_hide_.size(); ++i) may_hide_count_ -= may_hide_[i];
  may_hide_.resize(count, 0);
}

void Overdraw::note(std::span<const draw::Instance> instances, std::uint32_t first, std::uint32_t end) {
  for (std::uint32_t i = first; i < end && i < may_hide_.size(); ++i) {
    const std::uint8_t now = may_hide(instances[i]) ? 1 : 0;
    may_hide_count_ = may_hide_count_ - may_hide_[i] + now;
    may_hide_[i] = now;
  }
}

const std::vector<Cut>& Overdraw::find(std::span<const draw::Instance> instances, bool stream_changed,
                                       std::span<const LayerScope> scopes,
                                       std::span<const std::optional<LayerTarget>> targets, std::uint32_t width,
                                       std::uint32_t height) {
  if (same_places(scopes, targets, width, height) && !stream_changed) return cuts_;
  if (may_hide_count_ == 0) {
    cuts_.clear();
    return cuts_;
  }
  place(scopes, targets, static_cast<std::uint32_t>(instances.size()), width, height);
  search(instances);
  return cuts_;
}

bool Overdraw::same_places(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                           std::uint32_t width, std::uint32_t height) {
  bool same = size_ == std::pair{width, height} && keys_.size() == scopes.size();
  keys_.resize(scopes.size());
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    const LayerScope& s = scopes[i];
    const ScopeKey key{.start = s.start,
                       .end = s.end,
                       .clip = s.clip,
                       .layer = s.layer,
                       .opacity = s.opacity,
                       .isolated = s.isolated,
                       .dissolve = s.dissolve,
                       .target = targets[i].has_value()};
    same = same && keys_[i] == key;
    keys_[i] = key;
  }
  size_ = std::pair{width, height};
  return same;
}

void Overdraw::place(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                     std::uint32_t count, std::uint32_t width, std::uint32_t height) {
  places_.assign(count, std::nullopt);
  const DrawPlace frame{.destination = 0,
                        .target = {0, 0, static_cast<float>(width), static_cast<float>(height)},
                        .scissor = {0, 0, whole(static_cast<float>(width)), whole(static_cast<float>(height))}};
  place_range(scopes, targets, 0, count, frame, 0);
  // The contents of each scope drawn into a target of its own, in that target's pass.
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    const LayerScope& s = scopes[i];
    if (!s.isolated || !targets[i]) continue;
    const draw::Vec4& l = s.layer;
    const bool on_pixels = finite(l) && std::floor(l.x) == l.x && std::floor(l.y) == l.y;
    const DrawPlace layer{.destination = static_cast<std::uint32_t>(i + 1),
                          .target = l,
                          .scissor = on_pixels ? PixelBox{whole(l.x), whole(l.y), whole(std::ceil(l.x + l.z)),
                                                          whole(std::ceil(l.y + l.w))}
                                               : PixelBox{},
                          .hides = on_pixels && !s.dissolve};
    place_range(scopes, targets, s.start + 1, s.end, layer, i + 1);
  }
}

void Overdraw::place_range(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                           std::uint32_t start, std::uint32_t end, const DrawPlace& where, std::size_t next) {
  // As encoding draws [start, end): plainly up to each scope that opens in it; an inline
  // scope's contents under its own scissor, a scope with a target in that target's pass.
  auto fill = [&](std::uint32_t a, std::uint32_t b) {
    for (std::uint32_t i = a; i < b && i < places_.size(); ++i) places_[i] = where;
  };
  std::uint32_t cur = start;
  while (true) {
    while (next < scopes.size() && scopes[next].start < cur) ++next;
    if (next == scopes.size() || scopes[next].start >= end) {
      fill(cur, end);
      return;
    }
    const LayerScope& s = scopes[next];
    fill(cur, s.start);
    if (!targets[next] && s.opacity == 1.0f) {
      if (s.clip == draw::CLIP_UNBOUNDED) {
        place_range(scopes, targets, s.start + 1, s.end, where, next + 1);
      } else {
        // The scissor encoding sets: the clip's whole pixels within the target.
        const draw::Vec4& t = where.target;
        auto edge = [](float v, float origin, float size) {
          return whole(origin + static_cast<float>(static_cast<std::uint32_t>(std::clamp(v - origin, 0.0f, size))));
        };
        DrawPlace inner = where;
        inner.scissor = {edge(std::floor(s.clip.x), t.x, t.z), edge(std::floor(s.clip.y), t.y, t.w),
                         edge(std::ceil(s.clip.z), t.x, t.z), edge(std::ceil(s.clip.w), t.y, t.w)};
        if (!inner.scissor.empty()) place_range(scopes, targets, s.start + 1, s.end, inner, next + 1);
      }
    }
    cur = s.end + 1;
  }
}

void Overdraw::search(std::span<const draw::Instance> instances) {
  hiders_.clear();
  cuts_.clear();
  for (std::size_t i = instances.size(); i-- > 0;) {
    const draw::Instance& in = instances[i];
    if (in.params.y == 12.0f || in.params.y == 13.0f) {
      // An effect or a backdrop blur may read what lies beneath: nothing before it is hidden.
      hiders_.clear();
      continue;
    }
    if (!places_[i] || !places_[i]->hides) continue;
    if (hiders_.empty() && !may_hide(in)) continue;  // nothing to hide it, and it hides nothing
    const DrawPlace& at = *places_[i];
    const std::optional<PixelBox> touched = touched_pixels(in);
    if (!touched) continue;
    const PixelBox box = intersect(*touched, at.scissor);
    if (box.empty()) continue;
    const std::optional<Cut> cut = cut_of(static_cast<std::uint32_t>(i), at.destination, box);
    if (cut) cuts_.push_back(*cut);
    if (cut || !may_hide(in)) continue;
    for (const std::optional<PixelBox>& opaque : opaque_pixels(in)) {
      if (!opaque) continue;
      const PixelBox hider = intersect(*opaque, at.scissor);
      if (hider.area() >= LEAST_HIDER_AREA) add_hider({.destination = at.destination, .box = hider});
    }
  }
  std::reverse(cuts_.begin(), cuts_.end());
}

std::optional<Cut> Overdraw::cut_of(std::uint32_t index, std::uint32_t destination, const PixelBox& touched) const {
  // Hidden whole by one hider.
  for (const Hider& h : hiders_) {
    if (h.destination == destination && h.box.contains(touched)) return Cut{.index = index};
  }
  return std::nullopt;
}

void Overdraw::add_hider(const Hider& hider) {
  for (const Hider& h : hiders_) {
    if (h.destination == hider.destination && h.box.contains(hider.box)) return;
  }
  if (hiders_.size() < MOST_HIDERS) {
    hiders_.push_back(hider);
    return;
  }
  const auto smallest = std::min_element(hiders_.begin(), hiders_.end(),
                                         [](const Hider& a, const Hider& b) { return a.box.area() < b.box.area(); });
  if (smallest->box.area() < hider.box.area()) *smallest = hider;
}

}  // namespace kelp::render
