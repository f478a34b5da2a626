#include "kelp/paint/build/scene_slots.h"

#include <algorithm>

namespace kelp::paint::build {

namespace {

// The scene's record at `slot` when it holds node `id`. Slots below the live count lie
// inside the scene's table, which never shrinks; an id is alive in one slot at most.
const kelp_motion::SceneNode* held_at(const kelp_motion::Scene& scene, std::uint32_t slot, kelp_motion::NodeId id) {
  if (slot >= scene.node_count()) return nullptr;
  const kelp_motion::SceneNode& node = scene.node(slot);
  return node.alive != 0 && node.id == id ? &node : nullptr;
}

}  // namespace

void begin_scene_slots(SceneSlots& table, std::size_t node_count) { table.slots.resize(node_count, SceneSlots::none); }

std::optional<SceneRecord> scene_record(SceneSlots& table, const kelp_motion::Scene& scene, std::size_t index,
                                        kelp_motion::NodeId id) {
  std::uint32_t& kept = table.slots[index];
  if (kept != SceneSlots::none) {
    if (const kelp_motion::SceneNode* node = held_at(scene, kept, id)) return SceneRecord{.slot = kept, .node = node};
  }
  const auto found = scene.slot_of(id);
  kept = found.value_or(SceneSlots::none);
  if (!found) return std::nullopt;
  return SceneRecord{.slot = *found, .node = &scene.node(*found)};
}

void prefetch_scene_record(const SceneSlots& table, const kelp_motion::Scene& scene, std::size_t index) {
  if (index >= table.slots.size()) return;
  const std::uint32_t slot = table.slots[index];
  if (slot >= scene.node_count()) return;
  const kelp_motion::SceneNode& node = scene.node(slot);
  __builtin_prefetch(&node.resolved);
  __builtin_prefetch(reinterpret_cast<const char*>(&node.resolved) + 64);
  __builtin_prefetch(reinterpret_cast<const char*>(&node.resolved) + 128);
  __builtin_prefetch(&node.id);
  __builtin_prefetch(&node.alive);
}

std::optional<kelp_motion::Rect> destination_at(const kelp_motion::Scene& scene, std::uint32_t slot,
                                                kelp_motion::NodeId id) {
  if (scene.goal_of(slot).moved == 0) return std::nullopt;
  return scene.destination_rect(id);
}

float settled_opacity(const kelp_motion::Scene& scene, const SceneRecord& record) {
  const kelp_motion::SceneNode& n = *record.node;
  const auto goal = [&](kelp_motion::PropId prop) -> std::optional<float> {
    const std::optional<kelp_motion::PropSlot>& s = n.props[prop];
    if (!scene.slot_live(s)) return std::nullopt;
    return scene.store.effective_goal(scene.store.first_lane(s->track));
  };
  // As the scene's resolve: the look opacities mixed by the presence, times the track.
  const float p = goal(kelp_motion::prop::Presence).value_or(1.0f);
  const float look = n.look_a[0] * (1.0f - p) + n.look_b[0] * p;
  return std::clamp(look * goal(kelp_motion::prop::Opacity).value_or(n.base_opacity), 0.0f, 1.0f);
}

}  // namespace kelp::paint::build
