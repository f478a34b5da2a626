#pragma once
// After a layout run: every node gets a stable id, its local box from the layout store,
// its window rectangle, and anchored nodes are placed against their anchors as shown.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp_layout/anchor/place.h"
#include "kelp_layout/keys/key_index.h"
#include "kelp_layout/keys/node_key.h"
#include "kelp_layout/store.h"

namespace kelp_layout::anchor {

// The parts of a flat node the position pass reads and writes.
struct PositionedNode {
  std::uint64_t id = 0;  // 0: not assigned yet
  std::string key_path;
  std::optional<std::uint32_t> parent;  // flat index; parents come first
  std::optional<std::string> own_key;
  AnchorSpec anchor;  // not anchored when its key is absent
  std::uint32_t layout_slot = 0;
  // Written by the pass.
  float x = 0, y = 0, width = 0, height = 0;  // relative to the parent's box
  Rect rect;                                  // in window points
  float inset_left = 0, inset_top = 0, inset_right = 0, inset_bottom = 0;
};

// Key path to stable node id, hashed as every key string of the runtime.
using KeyPathIds = std::unordered_map<std::string, std::uint64_t, NodeKeyHash, std::equal_to<>>;

struct PositionContext {
  KeyPathIds& key_paths;
  std::uint64_t& next_id;
  std::unordered_map<std::uint64_t, std::uint32_t>& node_index;
  // The own keys of the nodes, indexed when the first anchored node needs its anchor;
  // its storage is kept from pass to pass.
  KeyIndex& own_keys;
  float window_width;
  float window_height;
  // A node's rectangle as shown (scroll offsets, sticky placement); by default its rect.
  std::function<Rect(std::uint32_t)> visual_rect;
};

void position_nodes(PositionContext& cx, const store::LayoutStore& store, std::vector<PositionedNode>& nodes);

}  // namespace kelp_layout::anchor
