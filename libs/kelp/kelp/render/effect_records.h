#pragma once
// Records the display-list build leaves beside the instance list for the renderer and
// the window host: native material regions and the retained cached layers.

#include <cstdint>
#include <unordered_map>

#include "kelp/render/instance.h"

namespace kelp::render {

// A box whose material the window host may draw itself. Device pixels.
struct MaterialRegion {
  Vec4 rect;  // x, y, width, height
  std::uint64_t node = 0;
  float radius = 0;  // limited to half the shorter side
  float opacity = 1;
  std::uint8_t kind = 0;
  bool continuous = false;
  bool operator==(const MaterialRegion&) const = default;
};

// The retained layer of a cache root, written when its scope closes after drawing and
// consulted by later builds.
struct CachedLayerEntry {
  std::uint64_t node = 0;
  std::uint64_t texture_generation = 0;
  double change_time = 0;  // seconds, the last time the scale changed
  // Bounds of what was drawn, relative to the node origin at the drawn scale.
  float low_x = 0, low_y = 0, high_x = 0, high_y = 0;
  std::uint64_t cache_value = 0;
  std::uint64_t commit_generation = 0;
  std::uint64_t content_key = 0;
  float drawn_scale = 1;
  float latest_scale = 1;
  float device_scale = 1;
  bool stale = false;
  std::uint32_t instance_count = 0;  // instances the layer held when drawn
};

using CachedLayers = std::unordered_map<std::uint64_t, CachedLayerEntry>;
// Node id -> generation of the texture the renderer retains for it.
using LayerTextures = std::unordered_map<std::uint64_t, std::uint64_t>;

}  // namespace kelp::render
