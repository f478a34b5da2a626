#include "kelp/paint/build/scene_slots.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace kelp::paint::build {
namespace {

using kelp_motion::Invalidation;
using kelp_motion::NodeId;

SceneRecord record_of(const kelp_motion::Scene& scene, NodeId id) {
  const std::uint32_t slot = *scene.slot_of(id);
  return {.slot = slot, .node = &scene.node(slot)};
}

// The inline answer for a node without presence or opacity tracks is the tracked
// answer bit for bit; a node with either track is answered by the tracked one, which
// reads the track's goal and the entry it heads for.
TEST(SceneSlots, SettledOpacityInlineIsTheTrackedAnswer) {
  kelp_motion::Scene scene;
  struct Case {
    const char* what;
    float base_opacity;
    bool enters;         // inserted with its entrance motion: a presence track
    bool opacity_track;  // an opacity motion heads for 0.25
    float settled;
  };
  const Case cases[] = {
      {"still, opaque", 1.0f, false, false, 1.0f},    {"still, translucent", 0.4f, false, false, 0.4f},
      {"still, above one", 3.0f, false, false, 1.0f}, {"fading", 1.0f, false, true, 0.25f},
      {"entering", 0.5f, true, false, 0.5f},
  };
  NodeId id = 1;
  for (const Case& c : cases) {
    kelp_motion::SceneNodeSpec spec{.rect = {0, 0, 10, 10}, .opacity = c.base_opacity};
    spec.presence.enter_duration = 0.3f;
    spec.presence.enter.opacity = 0.0f;
    scene.insert(id, spec, c.enters, 0.0f);
    if (c.opacity_track) {
      scene.animate1(id, kelp_motion::prop::Opacity, Invalidation::Opacity, kelp_motion::MotionSpec::jump(), 1.0f);
      scene.animate1(id, kelp_motion::prop::Opacity, Invalidation::Opacity, kelp_motion::MotionSpec::spring(0.3f, 0.0f),
                     0.25f);
    }
    const SceneRecord record = record_of(scene, id);
    const bool tracked =
        record.node->props[kelp_motion::prop::Presence] || record.node->props[kelp_motion::prop::Opacity];
    EXPECT_EQ(tracked, c.enters || c.opacity_track) << c.what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(settled_opacity(scene, record)),
              std::bit_cast<std::uint32_t>(tracked_settled_opacity(scene, record)))
        << c.what;
    EXPECT_FLOAT_EQ(settled_opacity(scene, record), c.settled) << c.what;
    ++id;
  }
}

// The kept slot is taken while the scene holds the node there, above the live count
// too (lower slots freed); a kept slot that another node took, that was freed, or that
// lies beyond the table is refused and the id map asked: either way the answer is the
// id map's, and the table keeps it.
TEST(SceneSlots, KeptSlotAnswersAsTheIdMap) {
  struct Case {
    const char* what;
    NodeId id;
    std::uint32_t kept;
  };
  kelp_motion::Scene scene;
  for (NodeId id = 1; id <= 6; ++id) scene.insert(id, {.rect = {0, 0, 10, 10}}, false, 0.0f);
  const std::uint32_t slot5 = *scene.slot_of(5);
  scene.remove_id(1);
  scene.remove_id(2);
  scene.remove_id(3);
  scene.insert(7, {.rect = {0, 0, 10, 10}}, false, 0.0f);  // takes a freed slot
  const std::uint32_t slot7 = *scene.slot_of(7);
  std::uint32_t freed = 0;
  while (scene.node(freed).alive != 0) ++freed;
  ASSERT_GE(slot5, scene.node_count());
  const Case cases[] = {
      {"kept above the live count", 5, slot5},
      {"kept slot taken by another node", 5, slot7},
      {"kept slot freed", 6, freed},
      {"kept beyond the table", 6, static_cast<std::uint32_t>(scene.slot_count())},
      {"no kept slot", 4, SceneSlots::none},
      {"a removed node", 1, slot5},
  };
  for (const Case& c : cases) {
    SceneSlots table;
    begin_scene_slots(table, 1);
    table.slots[0] = c.kept;
    const std::optional<SceneRecord> fast = scene_record(table, scene, 0, c.id);
    const std::optional<std::uint32_t> slow = scene.slot_of(c.id);
    ASSERT_EQ(fast.has_value(), slow.has_value()) << c.what;
    EXPECT_EQ(table.slots[0], slow.value_or(SceneSlots::none)) << c.what;
    if (!fast) continue;
    EXPECT_EQ(fast->slot, *slow) << c.what;
    EXPECT_EQ(fast->node, &scene.node(*slow)) << c.what;
  }
}

}  // namespace
}  // namespace kelp::paint::build
