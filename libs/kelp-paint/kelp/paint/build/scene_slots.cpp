#include "kelp/paint/build/scene_slots.h"

#include <algorithm>

namespace kelp::paint::build {

void begin_scene_slots(SceneSlots& table, std::size_t node_count) {
  table.slots.resize(node_count, SceneSlots::none);
  table.records.resize(node_count, nullptr);
}

// Out of line: a steady frame finds every record at its kept slot.
std::optional<SceneRecord> find_scene_record(SceneSlots& table, const kelp_motion::Scene& scene, std::size_t index,
                                             kelp_motion::NodeId id) {
  const auto found = scene.slot_of(id);
  table.slots[index] = found.value_or(SceneSlots::none);
  table.records[index] = found ? &scene.node(*found) : nullptr;
  if (!found) return std::nullopt;
  return SceneRecord{.slot = *found, .node = table.records[index]};
}

std::optional<kelp_motion::Rect> destination_at(const kelp_motion::Scene& scene, std::uint32_t slot,
                                                kelp_motion::NodeId id) {
  if (scene.goal_of(slot).moved == 0) return std::nullopt;
  return scene.destination_rect(id);
}

float tracked_settled_opacity(const kelp_motion::Scene& scene, const SceneRecord& record) {
  const kelp_motion::SceneNode& n = *record.node;
  const auto goal = [&](kelp_motion::PropId prop) -> std::optional<float> {
    const std::optional<kelp_motion::PropSlot>& s = n.props[prop];
    // Most nodes hold no slot for either property: the scene is not asked then.
    if (!s || !scene.slot_live(s)) return std::nullopt;
    return scene.store.effective_goal(scene.store.first_lane(s->track));
  };
  // As the scene's resolve: the look opacities mixed by the presence, times the track.
  const float p = goal(kelp_motion::prop::Presence).value_or(1.0f);
  const float look = n.look_a[0] * (1.0f - p) + n.look_b[0] * p;
  return std::clamp(look * goal(kelp_motion::prop::Opacity).value_or(n.base_opacity), 0.0f, 1.0f);
}

}  // namespace kelp::paint::build
