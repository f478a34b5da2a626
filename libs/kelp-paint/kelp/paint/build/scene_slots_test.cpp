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

}  // namespace
}  // namespace kelp::paint::build
