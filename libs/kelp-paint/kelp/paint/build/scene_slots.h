#pragma once
// The scene slot of every flat position, kept from frame to frame: a steady frame finds
// each node's scene record by index instead of probing the scene's id map. A slot is
// taken only when the scene still holds the node there; any other case asks the scene.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

struct SceneSlots {
  // Per flat position, the slot the node had when last found; `none` when it had none.
  std::vector<std::uint32_t> slots;
  // Per flat position, where the scene held that slot's record when it was last found;
  // only ever handed to a prefetch, which reads nothing: the scene may have moved its
  // records since.
  std::vector<const kelp_motion::SceneNode*> records;
  static constexpr std::uint32_t none = UINT32_MAX;
};

// Sizes the table to the frame's node list; positions beyond the old size start unknown.
void begin_scene_slots(SceneSlots& table, std::size_t node_count);

struct SceneRecord {
  std::uint32_t slot = 0;
  const kelp_motion::SceneNode* node = nullptr;
};

// The record found by asking the scene's id map, remembered for the position.
std::optional<SceneRecord> find_scene_record(SceneSlots& table, const kelp_motion::Scene& scene, std::size_t index,
                                             kelp_motion::NodeId id);

// The scene slot of node `id` at flat position `index`, as `Scene::slot_of` gives it,
// with the scene's record there. Asked of every visit: inline while the kept slot holds
// the node. The slot is tested in the line of the record that the visit reads the
// resolved record's end from; an id is alive in one slot at most.
inline std::optional<SceneRecord> scene_record(SceneSlots& table, const kelp_motion::Scene& scene, std::size_t index,
                                               kelp_motion::NodeId id) {
  const std::uint32_t kept = table.slots[index];
  if (kept != SceneSlots::none && kept < scene.slot_count()) {
    const kelp_motion::SceneNode& node = scene.node(kept);
    if (node.alive != 0 && node.id == id) {
      table.records[index] = &node;
      return SceneRecord{.slot = kept, .node = &node};
    }
  }
  return find_scene_record(table, scene, index, id);
}

// Asks the memory for the scene record the table holds for flat position `index`, ahead
// of its visit; a position without a known slot is left alone. Asked ahead of every
// visit: inline.
inline void prefetch_scene_record(const SceneSlots& table, std::size_t index) {
  if (index >= table.records.size() || !table.records[index]) return;
  // The resolved record's lines: the last also holds the id, the alive byte, the stamp
  // and the rest opacity.
  const kelp_motion::SceneNode* node = table.records[index];
  __builtin_prefetch(&node->resolved);
  __builtin_prefetch(reinterpret_cast<const char*>(&node->resolved) + 64);
  __builtin_prefetch(reinterpret_cast<const char*>(&node->resolved) + 128);
}

// Where the node at `slot` comes to rest while its motion has moved it elsewhere, as
// `Scene::destination_rect` gives it; the slot's goal record answers a node that was
// not moved without a probe of the id map.
std::optional<kelp_motion::Rect> destination_at(const kelp_motion::Scene& scene, std::uint32_t slot,
                                                kelp_motion::NodeId id);

// The opacity the record's node resolves to once the motions now running settle: the
// presence look its entry or exit heads for times its opacity track's goal. Asked of
// every visit a build may keep: a node that holds no presence or opacity track, as
// most do, is answered inline by the rest opacity the scene keeps beside the record's id.
float tracked_settled_opacity(const kelp_motion::Scene& scene, const SceneRecord& record);
inline float settled_opacity(const kelp_motion::Scene& scene, const SceneRecord& record) {
  const kelp_motion::SceneNode& n = *record.node;
  if (n.opacity_tracked != 0) return tracked_settled_opacity(scene, record);
  return n.rest_opacity;
}

}  // namespace kelp::paint::build
