#pragma once
// Closing a cached layer in the instance stream: contents the renderer already holds as a
// texture are dropped (only the opening record and the scope end stay), elided contents
// reuse the stored bounds, empty layers vanish and layers over 4096 px close as ordinary
// scopes. The opening record carries the cache key and the content key to the renderer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelp/draw/display_list.h"

namespace kelp::paint {

// The retained layer of a cache root, keyed by the node's stable id. Written when the
// layer closes after drawing; the display-list build reads it to decide whether the
// texture the renderer holds can be placed instead of painting the subtree.
struct CachedLayerEntry {
  std::uint64_t content_key = 0;  // hash of the drawn instances, never 0
  double last_scale_change = 0;   // seconds on the frame clock
  float rect[4] = {0, 0, 0, 0};   // x0, y0, x1, y1 relative to the layer origin, at the paint scale
  std::uint64_t painted_work = 0;
  std::uint64_t commit_generation = 0;
  // The build's key of the subtree's look (its interaction signature, the frame salt
  // and the hover it inherits) when the layer was drawn.
  std::uint64_t content_generation = 0;
  float paint_scale = 1;
  float last_scale = 1;
  float device_scale = 1;
  // Not to be placed as it stands: its scale kept changing, or its subtree changes
  // every frame. Cleared when the entry is written.
  bool stale = false;
};

using CachedLayerTable = std::unordered_map<std::uint64_t, CachedLayerEntry>;

struct CachedLayerRequest {
  std::size_t node = 0;
  std::uint64_t cache_key = 0;
  std::size_t opening_index = 0;
  float origin[2] = {0, 0};
  float size[2] = {0, 0};
  double last_scale_change = 0;
  std::uint64_t content_generation = 0;
  std::uint64_t painted_work_at_open = 0;
  std::uint64_t elided_work = 0;
  float current_scale = 1;
  float paint_scale = 1;
  float last_scale = 1;
  float device_scale = 1;
  bool elided = false;
  // The optional value that opens the node's decoration record (none without a record).
  std::optional<std::uint64_t> decoration_key;
  // The sum over the pictures drawn in the layer that their owners may fill again of a
  // hash of each one's id and version; 0 for none. A picture filled again keeps its
  // place in the image atlas, so the instances alone would hash as before.
  std::uint64_t pictures = 0;
};

// What of the runtime a cached layer reads and writes.
struct CacheLayerState {
  draw::DisplayList& list;
  CachedLayerTable& table;
  std::unordered_map<std::uint64_t, std::uint64_t>& retained_layers;
  bool keep_tags = false;
  std::uint64_t commit_counter = 0;
  std::uint32_t text_rendering = 0;
  bool srgb_text = false;
  // The tags kept parallel to the stream when they are not the list's own.
  std::vector<std::uint32_t>* tags = nullptr;
  std::vector<std::uint32_t>& instance_tags() const { return tags ? *tags : list.instance_tags; }
};

inline constexpr float LARGEST_CACHED_SIDE = 4096;

void cache_layer(CacheLayerState& state, const CachedLayerRequest& request, std::uint64_t opening_index,
                 std::uint64_t surfaces_at_open, std::uint64_t& painted_work);

// Rewrites the opening record (rect, keys, params.w = 1), appends the scope end and returns
// the new instance count.
std::size_t close_cached_layer(CacheLayerState& state, std::uint64_t opening_index, const draw::Vec4& rect,
                               std::uint64_t cache_key, std::uint64_t content_key);

// The content key and pixel bounds (x, y, width, height) of the instances after the opening record.
struct LayerContents {
  std::uint64_t content_key = 0;
  draw::Vec4 bounds;
};
LayerContents layer_contents(const CacheLayerState& state, const CachedLayerRequest& request, std::size_t opening_index);

}  // namespace kelp::paint
