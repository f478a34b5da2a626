/*
 * Decides, frame by frame, whether a cache root's retained texture may stand in for painting its
 * subtree. upkeep_entry ages the entry and is the one step here that writes to it; its result fits
 * the settling input of cache_eligibility, which tests size and visibility. decide_cache then
 * compares the entry with the current commit, key and scale. Both scale paths wait
 * scale_settle_seconds: upkeep_entry across commits, decide_cache within one.
 */
#include "kelp/paint/build/cached_layer.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kelp::paint::build {

namespace {

bool near(float a, float b) { return std::fabs(a - b) <= cache_scale_tolerance; }

}  // namespace

bool upkeep_entry(CachedLayerEntry* entry, bool uncacheable, std::uint64_t commit_generation, float scale,
                  double now, bool& scale_settling) {
  if (!entry) return false;
  // Marked before the early returns, so a texture from before the change cannot be reused later,
  // even within the same commit.
  if (uncacheable) entry->stale = true;
  if (entry->commit_generation == commit_generation || near(scale, entry->paint_scale)) return false;
  if (!near(scale, entry->last_scale)) {
    entry->last_scale = scale;
    entry->last_scale_change = now;
  }
  // Each new scale restarts the wait; scale_settling is only ever raised here, so one flag can
  // gather several roots.
  if (now - entry->last_scale_change < scale_settle_seconds) {
    entry->stale = true;
    scale_settling = true;
    return true;
  }
  return false;
}

// Blur counts three times: y 4, blur 10, spread 2 at scale 2 give (4 + 2 + 30) * 2 = 72.
float shadow_outset(std::span<const el::BoxShadow> shadows, float scale) {
  float o = 0;
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    const el::BoxShadow& s = shadows[i];
    const float term =
        (std::fabs(s.x) + std::fabs(s.y) + std::fmax(s.spread, 0.0f) + 3 * std::fmax(s.blur, 0.0f)) * scale;
    if (i == 0) {
      o = std::fmax(term, 0.0f);
    } else if (!std::isnan(term)) {
      o = std::fmax(o, term);
    }
  }
  return o;
}

namespace {

// Whether the bounds come within m of the clip limited to the window; written so that a
// NaN bound fails the test.
bool meets_window(const Vec4& r, const Vec4& c, float m, const EligibilityInputs& in) {
  return r.z >= nan_max(c.x, 0) - m && r.x <= nan_min(c.z, in.window_w) + m && r.w >= nan_max(c.y, 0) - m &&
         r.y <= nan_min(c.w, in.window_h) + m;
}

// Inside a turned layer: the unturned bounds must come within m of both clips, and the
// bounds as the turn places them within m of the layer's clip limited to the window.
bool meets_through_turn(const EligibilityInputs& in, const Vec4& r, float m) {
  const Vec4 i = intersect(in.child_clip, in.clip);
  const bool near_clips = r.x <= i.z + m && r.y <= i.w + m && i.x - m <= r.z && i.y - m <= r.w;
  if (!near_clips) return false;
  return meets_window(runtime::turn::map_bounds(in.layer->transform, r), in.layer->clip, m, in);
}

}  // namespace

Eligibility cache_eligibility(const EligibilityInputs& in) {
  // The negated comparisons also reject NaN sizes. This exit leaves culled false, since visibility
  // was not tested.
  if (in.uncacheable || in.settling || in.turned || !in.visible || !(in.rect.z > 0) || !(in.rect.w > 0)) return {};
  Vec4 r;
  if (in.entry) {
    // The entry's rect is relative to the root's origin at paint_scale: a left edge of -10 painted
    // at 1 becomes -15 at 1.5.
    const float k = in.scale / std::fmax(in.entry->paint_scale, 0.0001f);
    const float* b = in.entry->rect;
    r = {in.rect.x + b[0] * k, in.rect.y + b[1] * k, in.rect.x + b[2] * k, in.rect.y + b[3] * k};
  } else {
    const float o = in.outset;
    r = {in.rect.x - o, in.rect.y - o, in.rect.x + in.rect.z + o, in.rect.y + in.rect.w + o};
  }
  const float m = in.reach + 2;
  const bool meets = in.layer ? meets_through_turn(in, r, m) : meets_window(r, in.clip, m, in);
  if (!meets) return {.eligible = false, .culled = true};
  return {.eligible = std::ceil(r.z - r.x) <= cache_texture_limit && std::ceil(r.w - r.y) <= cache_texture_limit,
          .culled = false};
}

// Equals two FxHash word steps from state 0, the second taking the hover's bits.
std::uint64_t content_key(std::uint64_t signature, std::uint64_t salt, float group_hover) {
  constexpr std::uint64_t k = 0x517cc1b727220a95ull;
  return (std::rotl((signature ^ salt) * k, 5) ^ std::bit_cast<std::uint32_t>(group_hover)) * k;
}

CacheDecision decide_cache(const CacheDecisionInputs& in) {
  // Minus infinity makes the elapsed time infinite, so no settle wait is pending.
  constexpr double never = -std::numeric_limits<double>::infinity();
  if (!in.entry) {
    return {.reuse = false, .time_base = never, .draw_scale = in.scale, .latest_scale = in.scale};
  }
  const CachedLayerEntry& e = *in.entry;
  const bool device_same = near(in.device_scale, e.device_scale);
  CacheDecision d{.draw_scale = in.scale};
  if (!in.settle_off && device_same) {
    if (near(in.scale, e.last_scale)) {
      d.time_base = e.last_scale_change;
      d.latest_scale = e.last_scale;
    } else {
      d.time_base = in.now;
      d.latest_scale = in.scale;
    }
  } else {
    d.time_base = never;
    d.latest_scale = in.scale;
  }
  const bool same_commit = e.commit_generation == in.commit_generation;
  const bool same_scale = near(in.scale, e.paint_scale);
  // With paint_scale 1, scale 1.5 and a change at 10.0, a frame at 10.05 settles; one at 10.2 does
  // not, unless the scale still animates.
  if (same_commit && in.texture_alive && !e.stale && !same_scale && !in.settle_off && device_same) {
    d.settling = in.now - d.time_base < scale_settle_seconds || in.scale_changing;
  }
  // Settling excuses only the scale mismatch; a different key still forces a repaint.
  const bool reusable =
      same_commit && in.texture_alive && !e.stale && in.key == e.content_generation && (same_scale || d.settling);
  if (!reusable) return d;
  d.reuse = !in.live;
  // A settling texture is placed at the scale it was painted at, while a live one is repainted and
  // so takes the current scale.
  d.draw_scale = (same_scale || in.live) ? in.scale : e.paint_scale;
  return d;
}

}  // namespace kelp::paint::build
