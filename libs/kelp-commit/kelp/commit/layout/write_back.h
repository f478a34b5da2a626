#pragma once
// After a layout run: every flat node gets a stable id, its box relative to its parent
// and its content insets from its layout record, and its window rectangle; an anchored
// node is placed against the first earlier node with the anchor's key, as shown.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp_layout/store.h"

namespace kelp::commit::relayout {

// The window's stable-id tables, borrowed: ids are never reused, a key path keeps its id.
// The index of the laid-out list is filled only for a caller that reads it.
struct IdTables {
  PathMap& key_paths;
  NodeId& next_id;
  IdMap* node_index = nullptr;
};

// A node's rectangle as shown (scroll offsets applied); its `rect` when empty.
using VisualRect = std::function<Rect(std::span<const FlatNode>, std::uint32_t)>;

void write_back(IdTables& ids, const kelp_layout::store::LayoutStore& store, std::span<FlatNode> nodes,
                float window_width, float window_height, const VisualRect& visual_rect);

// The first node before `index` whose own key equals `key`.
std::optional<std::uint32_t> find_anchor(std::span<const FlatNode> nodes, std::uint32_t index, std::string_view key);

}  // namespace kelp::commit::relayout
