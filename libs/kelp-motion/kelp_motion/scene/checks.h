#pragma once
// Whether an element may keep its placement from the previous commit without
// touching its motion.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion::scene {

// What the check reads of a flat node.
struct PlacementNode {
  NodeId id = 0;
  Rect rect{};
  std::uint8_t forbid_keep = 0;  // set in the new record: placement may not be kept
  // The element's visual block: its 32-bit tag and 64-bit word, when it has one.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> visual;
  bool has_text = false;
};

struct MovingEntry {
  NodeId id = 0;
  Rect rect{};
};

struct PlacementContext {
  const Scene& scene;
  std::span<const MovingEntry> moving;
  std::span<const NodeId> commit_ids;
  // The runtime's text check for an element with a text body.
  std::function<bool(NodeId)> text_unchanged;
};

bool same_placement(const PlacementContext& cx, const PlacementNode& old_node, const PlacementNode& new_node,
                    bool check_motion);

}  // namespace kelp_motion::scene
