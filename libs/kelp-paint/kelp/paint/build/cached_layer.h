#pragma once
// The cached layer of a cache root: whether the root can be drawn into a retained
// texture this frame (or lies wholly out of view), and whether the texture it already
// has can be reused as it is.

#include <cstdint>
#include <optional>
#include <span>

#include "kelp/el/paint.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/cache_layer.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::paint::build {

inline constexpr float cache_scale_tolerance = 0.0001f;
inline constexpr double scale_settle_seconds = 0.1;
inline constexpr float cache_texture_limit = 4096;

// Entry upkeep before the test: marks a stale entry and tracks scale changes outside a
// commit. True when the root is settling and is not eligible this frame.
bool upkeep_entry(CachedLayerEntry* entry, bool uncacheable, std::uint64_t commit_generation, float scale,
                  double now, bool& scale_settling);

// How far the root's shadows reach beyond its box, device pixels (shadow geometry as
// animated: offset x, offset y, blur, spread).
float shadow_outset(std::span<const el::BoxShadow> shadows, float scale);

struct EligibilityInputs {
  const CachedLayerEntry* entry = nullptr;
  bool uncacheable = false;
  bool settling = false;
  bool turned = false;
  bool visible = true;
  Vec4 rect;  // x, y, width, height, device pixels
  float scale = 1;  // device scale × geometry scale
  float outset = 0;
  float reach = 0;
  Vec4 clip = draw::CLIP_UNBOUNDED;
  float window_w = 0, window_h = 0;  // device pixels
  // The turned layer the root is painted in (none: not turned), and the clip its
  // parent hands its children: the root must come near both its clips before the turn
  // and the window after it.
  const runtime::TurnedLayer* layer = nullptr;
  Vec4 child_clip = draw::CLIP_UNBOUNDED;
};

struct Eligibility {
  bool eligible = false;
  bool culled = false;
};

Eligibility cache_eligibility(const EligibilityInputs& in);

// The build's key of a cached subtree's look, which a placed texture must have been
// drawn with: the subtree's signature, the frame salt and the hover amount the root
// inherits.
std::uint64_t content_key(std::uint64_t signature, std::uint64_t salt, float group_hover);

struct CacheDecisionInputs {
  const CachedLayerEntry* entry = nullptr;
  bool texture_alive = false;  // the renderer holds the texture of the entry's contents
  std::uint64_t commit_generation = 0;
  std::uint64_t key = 0;
  float scale = 1;
  float device_scale = 1;
  double now = 0;
  bool settle_off = false;
  bool scale_changing = false;  // the scale animates
  bool live = false;
};

struct CacheDecision {
  bool reuse = false;  // the texture is placed, the subtree not painted
  double time_base = 0;
  float draw_scale = 1;
  float latest_scale = 1;
  bool settling = false;  // another frame is needed
};

CacheDecision decide_cache(const CacheDecisionInputs& in);

}  // namespace kelp::paint::build
